#pragma once
// Profile record: everything that survives a restart. The save file's writer and reader, and
// the value constructor that builds the digest input, all walk the one field list below
// (ForEachField), so a field is declared here and listed there, and nowhere else. The list's
// order is the order of the members in the save file: do not reorder.

#include <climits>
#include <string>
#include <type_traits>
#include <vector>

namespace game {

// Third argument of a field-list entry: the field's position among the value constructor's
// parameters, or NotGiven for a field that constructor leaves at its default.
template <int N>
using Given = std::integral_constant<int, N>;
using NotGiven = std::integral_constant<int, -1>;

// One record per vehicle of the catalogue; index = vehicle index.
struct PlayerProps {
  std::string playerName;
  int playerHealth = 0;
  int playerDamage = 0;
  int playerRange = 0;
  bool isLocked = true;

  template <class Record, class Visit>
  static void ForEachField(Record& r, Visit&& visit) {
    visit("playerName", r.playerName, NotGiven{});
    visit("playerHealth", r.playerHealth, NotGiven{});
    visit("playerDamage", r.playerDamage, NotGiven{});
    visit("playerRange", r.playerRange, NotGiven{});
    visit("isLocked", r.isLocked, NotGiven{});
  }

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

  // visit(name, field, Given<position in the value constructor> or NotGiven), in file order.
  template <class Record, class Visit>
  static void ForEachField(Record& r, Visit&& visit) {
    visit("IslandLevelUnlocked", r.IslandLevelUnlocked, Given<0>{});
    visit("DesertLevelUnlocked", r.DesertLevelUnlocked, Given<1>{});
    visit("MountainLevelUnlocked", r.MountainLevelUnlocked, Given<2>{});
    visit("ImpossibleLevelUnlocked", r.ImpossibleLevelUnlocked, Given<3>{});
    visit("EventsUnlocked", r.EventsUnlocked, Given<4>{});
    visit("SelectedAvatar", r.SelectedAvatar, NotGiven{});
    visit("ProfileName", r.ProfileName, NotGiven{});
    visit("ProfileCreated", r.ProfileCreated, NotGiven{});
    visit("isSound", r.isSound, Given<6>{});
    visit("isMusic", r.isMusic, Given<7>{});
    visit("isVibration", r.isVibration, Given<8>{});
    visit("isRightControls", r.isRightControls, Given<9>{});
    visit("Coins", r.Coins, Given<5>{});
    visit("Players", r.Players, Given<10>{});
    visit("hashOfSaveData", r.hashOfSaveData, NotGiven{});
  }

  bool operator==(const SaveData&) const = default;
};

// a + b held at the ends of int instead of wrapping: a balance at the top stays there.
constexpr int SaturatingAdd(int a, int b) {
  int sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT_MAX : INT_MIN;
  return sum;
}

}  // namespace game
