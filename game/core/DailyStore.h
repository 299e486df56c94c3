#pragma once
// Where the daily levels are kept once made and proved: <data folder>/daily/<YYYY-MM-DD>.level.json
// with the bot's run beside it as <YYYY-MM-DD>.replay (the day's par and ghost). A day whose
// replay is there has been proved; the files are the game's own making, so deleting them only
// costs the time to make them again.

#include <filesystem>
#include <optional>
#include <string>

namespace game {

// The folder; unless set, daily/ in the data folder of the moment it is first asked for.
const std::filesystem::path& DailyFolder();
void SetDailyFolder(std::filesystem::path folder);

std::filesystem::path DailyLevelPath(const std::string& date);
std::filesystem::path DailyReplayPath(const std::string& date);
// True when the day's level and its proof are both kept.
bool DailyIsKept(const std::string& date);

}  // namespace game
