#include "game/replay/ReplayCheck.h"

#include <cerrno>
#include <cstring>

#if defined(__linux__) && !defined(__ANDROID__)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#define SKY_CAN_SPAWN 1
#endif

namespace game {

bool ReplayCheck::Supported() {
#ifdef SKY_CAN_SPAWN
  return true;
#else
  return false;
#endif
}

ReplayCheck::~ReplayCheck() { Poll(true); }

bool ReplayCheck::Start(const std::filesystem::path& replay, const std::filesystem::path& poses,
                        std::string& error, const std::filesystem::path& dailyLevel) {
#ifdef SKY_CAN_SPAWN
  if (running()) {
    error = "a check is already running";
    return false;
  }
  char tmpl[] = "/tmp/skystunt-check-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    error = std::string("no scratch folder: ") + std::strerror(errno);
    return false;
  }
  scratch_ = tmpl;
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
  const std::string file = replay.string(), dir = scratch_.string(), out = poses.string();
  char arg0[] = "skystunt", arg1[] = "--replay", arg3[] = "--data-dir", arg5[] = "--poses";
  char* argv[] = {arg0, arg1, const_cast<char*>(file.c_str()), arg3, const_cast<char*>(dir.c_str()),
                  arg5, const_cast<char*>(out.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // The program itself, by its own path: no shell and no search of PATH.
  const int rc = ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error = std::strerror(rc);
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
