#include "game/gameplay/GameplayLevels.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/gameplay/GSF_GameController.h"
#include "game/track/LevelBuilder.h"

namespace game {

bool BuildLevelInto(Gameplay_Level_Props& level, eng::GameObject& root, std::string& error) {
  eng::Engine* engine = root.engine();
  if (!engine) engine = &eng::Engine::Current();
  std::optional<BuiltLevel> built = BuildLevel(*engine, level.levelFile, &root.transform(), error);
  if (!built) return false;
  level.spawnPoint = built->spawnPoint;
  level.finishPoint = built->finishPoint;
  level.record = built->record;
  return true;
}

void ResetBuiltLevel(eng::GameObject& root) {
  ResetLevel(root);
}

}  // namespace game
