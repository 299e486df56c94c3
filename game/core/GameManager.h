#pragma once
// Game state: the choices the menus hand to gameplay and the running figures of the level
// being played. Lives as long as the process and is never saved (the profile record is).

#include <string>

namespace game {

class GameManager {
 public:
  // Created on first use with every field zero / false; never freed.
  static GameManager& Instance();

  bool Initialized = false;  // the save file has been loaded in this process
  int objectivesAchieved = 0;
  int currentMode = 0;  // 0 island, 1 desert, 2 mountain, 3 impossible; SpecialMode() (Modes.h)
  int selectedPlayer = 0;
  int selectedLevel = 0;  // zero-based within currentMode
  int totalKills = 0;
  int selectedTexture = 0;
  bool showStats = false;  // the level's end is decided; the timer stops
  int airTimeReward = 0;
  bool followCar = false;  // the follow camera holds still while false
  // The daily level being played ("2027-01-02", in island level 1's place); empty for the
  // levels of the modes. Set by the menu that starts it, cleared when gameplay is left.
  std::string dailyDate;
  std::string dailyLevelFile;  // the file the daily level is built from
};

}  // namespace game
