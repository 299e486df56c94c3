#include "game/track/RegisterTrackTypes.h"

#include "engine/data/Reflect.h"

namespace game {

void RegisterTrackTypes() {}

}  // namespace game
