#include "game/core/SaveData.h"

#include <utility>

namespace game {

SaveData& SaveData::Instance() {
  static SaveData* instance = new SaveData();  // process-wide, deliberately never freed
  return *instance;
}

SaveData::SaveData(int islandlevelsUnlocked, int desertLevelUnlocked, int mountainLevelUnlocked,
                   int impossibleLevelUnlocked, int eventsUnlocked, int coins, bool soundOn,
                   bool musicOn, bool vibrationOn, bool rightControls,
                   std::vector<PlayerProps> _players)
    : IslandLevelUnlocked(islandlevelsUnlocked),
      DesertLevelUnlocked(desertLevelUnlocked),
      MountainLevelUnlocked(mountainLevelUnlocked),
      ImpossibleLevelUnlocked(impossibleLevelUnlocked),
      EventsUnlocked(eventsUnlocked),
      isSound(soundOn),
      isMusic(musicOn),
      isVibration(vibrationOn),
      isRightControls(rightControls),
      Coins(coins),
      Players(std::move(_players)) {}

}  // namespace game
