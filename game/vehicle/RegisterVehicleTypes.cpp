#include "game/vehicle/RegisterVehicleTypes.h"

#include "engine/data/Reflect.h"
#include "game/vehicle/BoatManager.h"
#include "game/vehicle/CamRotation.h"
#include "game/vehicle/CarCamera.h"
#include "game/vehicle/CarManager.h"
#include "game/vehicle/EasySuspension.h"
#include "game/vehicle/RearWheelDrive.h"
#include "game/vehicle/SuspensionLook.h"
#include "game/vehicle/VehicleEffects.h"
#include "game/vehicle/WheelManager.h"

namespace game {

void RegisterVehicleTypes() {
  eng::data::Register<VehicleEffects>("VehicleEffects");
  eng::data::Register<SuspensionLook>("SuspensionLook");
  RegisterSuspensionMeshes();
  eng::data::Register<CarManager>("CarManager")
      .Operation("DestroyVehicle", &CarManager::DestroyVehicle)
      .Operation("ResetVehicle", &CarManager::ResetVehicle);
  eng::data::Register<CarCamera>("CarCamera")
      .Operation("ToggleCamera", &CarCamera::ToggleCamera)
      .Operation("RemoveTarget", &CarCamera::RemoveTarget);
  eng::data::Register<WheelManager>("WheelManager");
  eng::data::Register<BoatManager>("BoatManager");
  eng::data::Register<CamRotation>("CamRotation");
  eng::data::Register<RearWheelDrive>("RearWheelDrive");
  eng::data::Register<EasySuspension>("EasySuspension");
}

}  // namespace game
