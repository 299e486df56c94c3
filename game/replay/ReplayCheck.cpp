#include "game/replay/ReplayCheck.h"

#include <cerrno>
#include <cstring>

#include "engine/platform/Files.h"

#if defined(__linux__) && !defined(__ANDROID__)
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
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
  const std::string file = replay.string(), dir = scratch_.string(), out = poses.string();
  char arg0[] = "skystunt", arg1[] = "--replay", arg3[] = "--data-dir", arg5[] = "--poses";
  char* argv[] = {arg0,
                  arg1,
                  const_cast<char*>(file.c_str()),
                  arg3,
                  const_cast<char*>(dir.c_str()),
                  arg5,
                  const_cast<char*>(out.c_str()),
                  nullptr};
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to the exec. The check dies with the game, so
    // it never outlives it (the replay stays pending and is checked at the next start).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    // The program itself, by its own path: no shell and no search of PATH.
    ::execve("/proc/self/exe", argv, environ);
    ::_exit(127);
  }
  if (pid < 0) {
    error = std::strerror(errno);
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
