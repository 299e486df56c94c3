#include "game/replay/RegisterReplayTypes.h"

namespace game {

// Replays, the bot and the level checker drive the game from outside; no scene component
// of this folder exists yet.
void RegisterReplayTypes() {}

}  // namespace game
