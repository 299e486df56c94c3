#include "game/menus/RegisterMenuTypes.h"

#include "engine/data/Reflect.h"

namespace game {

void RegisterMenuTypes() {}

}  // namespace game
