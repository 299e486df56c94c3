#pragma once
// The game's modes in menu order, from content/modes.json: the one list of them (the
// generators read the same file). A mode's levels are its files
// content/levels/<mode>/NN.level.json, counted, never listed. The save file keeps one
// unlocked-level counter per mode, so a new mode also needs its counter in SaveData.

#include <string>
#include <string_view>
#include <vector>

namespace game {

// Empty, with an error logged naming the file, when content/modes.json is missing or bad.
const std::vector<std::string>& ModeNames();
// The mode's place in ModeNames(); -1 for a name that is not a mode.
int ModeIndex(std::string_view mode);
// How many levels the mode has: 01, 02, ... up to the first number without a file.
int LevelCount(std::string_view mode);
// The special levels sold in the level selection: their folder, and their list's place in the
// gameplay scene (after the modes' lists; GameManager.currentMode while one is played).
inline constexpr std::string_view kSpecialFolder = "special";
int SpecialMode();

}  // namespace game
