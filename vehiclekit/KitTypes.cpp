#include "vehiclekit/KitTypes.h"

#include "engine/data/Reflect.h"
#include "vehiclekit/BoostZone.h"
#include "vehiclekit/CarController.h"
#include "vehiclekit/DragControl.h"
#include "vehiclekit/EngineSound.h"
#include "vehiclekit/FollowCamera.h"
#include "vehiclekit/Pedal.h"
#include "vehiclekit/RespawnZone.h"

namespace vkit {

void CarSettings::Reflect(eng::data::Visitor& v) {
  v.Field("maxMotorTorque", maxMotorTorque, {0, 1e6});
  v.Field("maxBrakeTorque", maxBrakeTorque, {0, 1e6});
  v.Field("maxReverseTorque", maxReverseTorque, {0, 1e6});
  v.Field("maxSpeed", maxSpeed, {0, 500});
  v.Field("maxReverseSpeed", maxReverseSpeed, {0, 500});
  v.Field("maxSteerAngle", maxSteerAngle, {0, 90});
  v.Field("throttleAxis", throttleAxis);
  v.Field("steerAxis", steerAxis);
  v.Field("useInputAxes", useInputAxes);
  v.Field("isPlayer", isPlayer);
  v.Field("gasPedal", gasPedal);
  v.Field("brakePedal", brakePedal);
  v.Field("idleRpm", idleRpm, {0, 30000});
  v.Field("maxRpm", maxRpm, {0, 30000});
  v.Field("gears", gears, {1, 20});
}

void FollowCamera::Reflect(eng::data::Visitor& v) {
  v.Field("target", target_);
  v.Field("distance", distance);
  v.Field("height", height);
  v.Field("angle", angle);
  v.Field("lookHeight", lookHeight);
  v.Field("extraDistance", extraDistance);
  v.Field("extraHeight", extraHeight);
  v.Field("extraAngle", extraAngle);
  v.Field("easeRate", easeRate);
  v.Field("followRate", followRate);
  v.Field("orbitSpeed", orbitSpeed);
  v.Field("orbitAngle", orbitAngle);
  v.Field("lookAheadTime", lookAheadTime, {0, 10});
  v.Field("airLookAhead", airLookAhead, {0, 10});
  v.Field("minLookShare", minLookShare, {0, 1});
  v.Field("trailing", trailing, {0, 0.9f});
  v.Field("lookEaseRate", lookEaseRate, {0, 100});
  v.Field("raise", raise, {-0.9f, 0.9f});
}

void Pedal::Reflect(eng::data::Visitor& v) {
  v.Field("kind", kind);
  v.Field("riseRate", riseRate);
  v.Field("fallRate", fallRate);
  v.Field("pressedColor", pressedColor);
  v.Field("pressedScale", pressedScale, {0.1f, 2.0f});
}

void RespawnZone::Reflect(eng::data::Visitor& v) {
  v.Field("car", car);
  v.Field("spawnPoint", spawnPoint);
  v.Field("resetKey", resetKey);
  v.Field("spawnLift", spawnLift, {0, 10});
}

void RegisterTypes() {
  eng::data::RegisterEnum<PedalKind>("PedalKind", {"Gas", "Brake"});
  eng::data::Register<CarController>("CarController");
  eng::data::Register<FollowCamera>("FollowCamera").Operation("AdvanceOrbit", &FollowCamera::AdvanceOrbit);
  // Press and Release may also be bound to an EventTrigger's pointer down and up.
  eng::data::Register<Pedal>("Pedal").Operation("Press", &Pedal::Press).Operation("Release", &Pedal::Release);
  eng::data::Register<DragControl>("DragControl");
  eng::data::Register<EngineSound>("EngineSound");
  eng::data::Register<BoostZone>("BoostZone");
  eng::data::Register<RespawnZone>("RespawnZone").Operation("Respawn", &RespawnZone::Respawn);
}

}  // namespace vkit
