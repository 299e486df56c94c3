/*
 * Bridges the controller's level entries and the track builder: it builds a level file under a
 * given root and copies the resulting points and settings into the entry.
 */
#include "game/gameplay/GameplayLevels.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/gameplay/GSF_GameController.h"
#include "game/track/LevelBuilder.h"

namespace game {

bool BuildLevelInto(Gameplay_Level_Props& level, eng::GameObject& root, std::string& error) {
  eng::Engine* engine = root.engine();
  // A root that reports no engine falls back to the current one.
  if (!engine) engine = &eng::Engine::Current();
  std::optional<BuiltLevel> built = BuildLevel(*engine, level.levelFile, &root.transform(), error);
  // Leaves before the first write, so a failed build keeps the entry's earlier values; error is
  // handed to BuildLevel for the reason.
  if (!built) return false;
  const LevelRecord& r = built->record;
  // From here the file's values replace whatever the scene configured; levelFile and gameLevel
  // stay as they were.
  level.spawnPoint = built->spawnPoint;
  level.finishPoint = built->finishPoint;
  level.winReward = r.winReward;
  level.loseReward = r.loseReward;
  level.survivalChances = r.survivalChances;
  level.isKillingIncluded = r.isKillingIncluded;
  level.targetsToKill = r.targetsToKill;
  level.perKillReward = r.perKillReward;
  level.isObjecttiveIncluded = r.isObjecttiveIncluded;
  level.totalObjectives = r.totalObjectives;
  level.perObjectiveReward = r.perObjectiveReward;
  level.isTimeBased = r.isTimeBased;
  level.timeInSeconds = r.timeInSeconds;
  level.timeReward = r.timeReward;
  level.failOnTimeUp = r.failOnTimeUp;
  level.showInstruction = r.showInstruction;
  level.levelInstruction = r.levelInstruction;
  return true;
}

void ResetBuiltLevel(eng::GameObject& root) { ResetLevel(root); }

}  // namespace game
