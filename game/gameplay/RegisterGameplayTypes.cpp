#include "game/gameplay/RegisterGameplayTypes.h"

#include "engine/data/Reflect.h"

namespace game {

void RegisterGameplayTypes() {}

}  // namespace game
