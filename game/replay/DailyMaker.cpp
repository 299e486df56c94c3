#include "game/replay/DailyMaker.h"

#include "game/replay/SelfRun.h"

#include <cerrno>
#include <cstring>

#if defined(__linux__) && !defined(__ANDROID__)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#define SKY_CAN_SPAWN 1
#endif

namespace game {

bool DailyMaker::Supported() {
  return CanRunSelf();
}

DailyMaker::~DailyMaker() {
#ifdef SKY_CAN_SPAWN
  if (child_ > 0) {
    // Its files are written whole, and a day without its proof is simply made again.
    ::kill(child_, SIGKILL);
    int status = 0;
    ::waitpid(child_, &status, 0);
  }
#endif
}

bool DailyMaker::Start(const std::string& date, const std::filesystem::path& dataFolder,
                       std::string& error) {
#ifdef SKY_CAN_SPAWN
  if (running()) {
    error = "daily:" + date_ + " is being made";
    return false;
  }
  // The maker dies with the game: its files are written whole, and a day left without its
  // proof is made again next time.
  const int pid = RunSelf({"--daily", date, "--data-dir", dataFolder.string()}, error);
  if (pid < 0) return false;
  child_ = pid;
  date_ = date;
  return true;
#else
  (void)date;
  (void)dataFolder;
  error = "this platform cannot start the program";
  return false;
#endif
}

std::optional<bool> DailyMaker::Poll() {
#ifdef SKY_CAN_SPAWN
  if (child_ <= 0) return std::nullopt;
  int status = 0;
  if (::waitpid(child_, &status, WNOHANG) != child_) return std::nullopt;
  child_ = -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#else
  return std::nullopt;
#endif
}

}  // namespace game
