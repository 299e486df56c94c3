/*
 * Calls the registration function of seven game folders in a fixed order, from core to replay, and
 * registers nothing itself, so a new folder needs its call added here.
 */
#include "game/RegisterGameTypes.h"

#include "game/core/RegisterCoreTypes.h"
#include "game/gameplay/RegisterGameplayTypes.h"
#include "game/menus/RegisterMenuTypes.h"
#include "game/replay/RegisterReplayTypes.h"
#include "game/services/RegisterServiceTypes.h"
#include "game/track/RegisterTrackTypes.h"
#include "game/vehicle/RegisterVehicleTypes.h"

namespace game {

void RegisterGameTypes() {
  RegisterCoreTypes();
  RegisterServiceTypes();
  RegisterMenuTypes();
  RegisterTrackTypes();
  RegisterVehicleTypes();
  RegisterGameplayTypes();
  RegisterReplayTypes();
}

}  // namespace game
