#include "game/replay/DailyMaker.h"

#include "game/core/DailyStore.h"
#include "game/replay/SelfRun.h"

namespace game {

bool DailyMaker::Supported() {
  return CanRunSelf();
}

DailyMaker::~DailyMaker() {
  if (child_ > 0) {
    // Its files are written whole, and a day without its proof is simply made again.
    StopSelf(child_, true);
    PollSelf(child_, true);
  }
}

bool DailyMaker::Start(const std::string& date, const std::filesystem::path& dataFolder,
                       std::string& error) {
  if (running()) {
    error = "daily:" + date_ + " is being made";
    return false;
  }
  // The maker dies with the game: its files are written whole, and a day left without its
  // proof is made again next time. The level comes back before its proof.
  SelfRunFiles files;
  files.out = {DailyLevelPath(date).string(), DailyReplayPath(date).string()};
  const int child = RunSelf({"--daily", date, "--data-dir", dataFolder.string()}, error, files);
  if (child < 0) return false;
  child_ = child;
  date_ = date;
  return true;
}

std::optional<bool> DailyMaker::Poll() {
  const std::optional<int> status = PollSelf(child_, false);
  if (!status) return std::nullopt;
  child_ = -1;
  return *status == 0;
}

}  // namespace game
