#include "game/replay/ReplayCheck.h"

#include "engine/platform/Files.h"
#include "game/replay/SelfRun.h"

namespace game {

bool ReplayCheck::Supported() {
  return CanRunSelf();
}

ReplayCheck::~ReplayCheck() {
  Poll(true);
}

bool ReplayCheck::Start(const std::filesystem::path& replay, const std::filesystem::path& poses,
                        std::string& error, const std::filesystem::path& dailyLevel) {
  if (running()) {
    error = "a check is already running";
    return false;
  }
  const std::optional<std::filesystem::path> scratch = eng::MakeScratchFolder("check", &error);
  if (!scratch) return false;
  scratch_ = *scratch;
  SelfRunFiles files;
  files.in = {replay.string()};
  files.out = {poses.string()};
  if (!dailyLevel.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(scratch_ / "daily", ec);
    std::filesystem::copy_file(dailyLevel, scratch_ / "daily" / dailyLevel.filename(), ec);
    if (ec) {
      error = "cannot copy " + dailyLevel.string() + ": " + ec.message();
      std::filesystem::remove_all(scratch_, ec);
      scratch_.clear();
      return false;
    }
    files.in.push_back((scratch_ / "daily" / dailyLevel.filename()).string());
  }
  // The check dies with the game; the replay then stays pending and is checked at the next
  // start.
  const int pid = RunSelf(
      {"--replay", replay.string(), "--data-dir", scratch_.string(), "--poses", poses.string()},
      error, files);
  if (pid < 0) {
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
    scratch_.clear();
    return false;
  }
  child_ = pid;
  return true;
}

std::optional<bool> ReplayCheck::Poll(bool wait) {
  const std::optional<int> status = PollSelf(child_, wait);
  if (!status) return std::nullopt;
  child_ = -1;
  std::error_code ec;
  std::filesystem::remove_all(scratch_, ec);
  scratch_.clear();
  return *status == 0;
}

void ReplayCheck::Stop() {
  StopSelf(child_, false);
}

}  // namespace game
