#pragma once
// Makes and proves a day's level in the background: a headless run of this program
// (`--daily DATE --data-dir FOLDER`) that keeps the day's level and its proof in the data
// folder's daily/ and exits. The menu only polls it once a frame, so making a day never
// stalls the menu, and the bot's many short games run apart from the game being played.
// Only where the program can start itself (SelfRun.h: Linux desktops, browsers).

#include <filesystem>
#include <optional>
#include <string>

namespace game {

class DailyMaker {
 public:
  static bool Supported();

  DailyMaker() = default;
  ~DailyMaker();  // a run still going is ended: the day is made again next time
  DailyMaker(const DailyMaker&) = delete;
  DailyMaker& operator=(const DailyMaker&) = delete;

  // False with `error` (also while another day is being made).
  bool Start(const std::string& date, const std::filesystem::path& dataFolder, std::string& error);
  bool running() const { return child_ > 0; }
  const std::string& date() const { return date_; }
  // Empty while it goes on (or when none was started); true when the day was made and kept.
  std::optional<bool> Poll();

 private:
  int child_ = -1;
  std::string date_;
};

}  // namespace game
