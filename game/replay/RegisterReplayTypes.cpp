#include "game/replay/RegisterReplayTypes.h"

#include "engine/data/Reflect.h"
#include "game/replay/GhostSwitch.h"

namespace game {

// Replays, the bot and the level checker drive the game from outside; the one scene
// component here is the settings window's ghost car switch.
void RegisterReplayTypes() {
  eng::data::Register<GhostSwitch>("GhostSwitch").Operation("Toggle", &GhostSwitch::Toggle);
}

}  // namespace game
