#include "game/vehicle/RegisterVehicleTypes.h"

#include "engine/data/Reflect.h"

namespace game {

void RegisterVehicleTypes() {}

}  // namespace game
