#include "game/replay/RegisterReplayTypes.h"

#include "engine/data/Reflect.h"
#include "game/replay/DailyChallengeCard.h"
#include "game/replay/GhostSwitch.h"

namespace game {

// Replays, the bot and the level checker drive the game from outside; the scene components
// here are the settings window's ghost car switch and the main menu's daily challenge.
void RegisterReplayTypes() {
  eng::data::Register<GhostSwitch>("GhostSwitch").Operation("Toggle", &GhostSwitch::Toggle);
  eng::data::Register<DailyChallengeCard>("DailyChallengeCard")
      .Operation("PlayToday", &DailyChallengeCard::PlayToday)
      .Operation("PlayPast", &DailyChallengeCard::PlayPast)
      .Operation("ShowPast", &DailyChallengeCard::ShowPast)
      .Operation("Refresh", &DailyChallengeCard::Refresh);
}

}  // namespace game
