#include "game/gameplay/GameplayLevels.h"

#include "game/gameplay/GSF_GameController.h"

namespace game {

bool BuildLevelInto(Gameplay_Level_Props& level, eng::GameObject&, std::string& error) {
  error = "no level builder in this build (level file '" + level.levelFile + "')";
  return false;
}

}  // namespace game
