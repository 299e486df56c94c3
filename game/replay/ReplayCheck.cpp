#include "game/replay/ReplayCheck.h"

#include <cerrno>
#include <cstring>

#include "engine/platform/Files.h"
#include "game/replay/SelfRun.h"

#if defined(__linux__) && !defined(__ANDROID__)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#define SKY_CAN_SPAWN 1
#endif

namespace game {

bool ReplayCheck::Supported() {
  return CanRunSelf();
}

ReplayCheck::~ReplayCheck() {
  Poll(true);
}

bool ReplayCheck::Start(const std::filesystem::path& replay, const std::filesystem::path& poses,
                        std::string& error, const std::filesystem::path& dailyLevel) {
#ifdef SKY_CAN_SPAWN
  if (running()) {
    error = "a check is already running";
    return false;
  }
  const std::optional<std::filesystem::path> scratch = eng::MakeScratchFolder("check", &error);
  if (!scratch) return false;
  scratch_ = *scratch;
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
  }
  // The check dies with the game; the replay then stays pending and is checked at the next
  // start.
  const int pid = RunSelf(
      {"--replay", replay.string(), "--data-dir", scratch_.string(), "--poses", poses.string()},
      error);
  if (pid < 0) {
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
    scratch_.clear();
    return false;
  }
  child_ = pid;
  return true;
#else
  (void)replay;
  (void)poses;
  (void)dailyLevel;
  error = "this platform cannot start the program";
  return false;
#endif
}

std::optional<bool> ReplayCheck::Poll(bool wait) {
#ifdef SKY_CAN_SPAWN
  if (child_ <= 0) return std::nullopt;
  int status = 0;
  if (::waitpid(child_, &status, wait ? 0 : WNOHANG) != child_) return std::nullopt;
  child_ = -1;
  std::error_code ec;
  std::filesystem::remove_all(scratch_, ec);
  scratch_.clear();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#else
  (void)wait;
  return std::nullopt;
#endif
}

void ReplayCheck::Stop() {
#ifdef SKY_CAN_SPAWN
  if (child_ > 0) ::kill(child_, SIGTERM);
#endif
}

}  // namespace game
