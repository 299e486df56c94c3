#pragma once
// Profile record: everything that survives a restart. The field order below is the order of
// the members in the save file (GSF_SaveLoad), so do not reorder.

#include <string>
#include <vector>

namespace game {

// One record per vehicle of the catalogue; index = vehicle index.
struct PlayerProps {
  std::string playerName;
  int playerHealth = 0;
  int playerDamage = 0;
  int playerRange = 0;
  bool isLocked = true;

  bool operator==(const PlayerProps&) const = default;
};

class SaveData {
 public:
  // The live record; created with the defaults on first use and never replaced, so references
  // to it stay valid across loads (the loader overwrites fields in place).
  static SaveData& Instance();

  SaveData() = default;
  // Defaults first, then the given values; the profile fields and the digest keep their
  // defaults. Used by the save to build the digest input.
  SaveData(int islandlevelsUnlocked, int desertLevelUnlocked, int mountainLevelUnlocked,
           int impossibleLevelUnlocked, int eventsUnlocked, int coins, bool soundOn, bool musicOn,
           bool vibrationOn, bool rightControls, std::vector<PlayerProps> _players);

  int IslandLevelUnlocked = 1;
  int DesertLevelUnlocked = 0;
  int MountainLevelUnlocked = 0;
  int ImpossibleLevelUnlocked = 0;
  int EventsUnlocked = 0;
  int SelectedAvatar = 0;
  std::string ProfileName;
  bool ProfileCreated = false;
  bool isSound = true;
  bool isMusic = true;
  bool isVibration = true;
  bool isRightControls = true;
  int Coins = 0;
  std::vector<PlayerProps> Players;
  std::string hashOfSaveData;

  bool operator==(const SaveData&) const = default;
};

}  // namespace game
