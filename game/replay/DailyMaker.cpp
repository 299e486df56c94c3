#include "game/replay/DailyMaker.h"

#include <cerrno>
#include <cstring>

#if defined(__linux__) && !defined(__ANDROID__)
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#define SKY_CAN_SPAWN 1
#endif

namespace game {

bool DailyMaker::Supported() {
#ifdef SKY_CAN_SPAWN
  return true;
#else
  return false;
#endif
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
  const std::string folder = dataFolder.string();
  char arg0[] = "skystunt", arg1[] = "--daily", arg3[] = "--data-dir";
  char* argv[] = {
      arg0,   arg1, const_cast<char*>(date.c_str()), arg3, const_cast<char*>(folder.c_str()),
      nullptr};
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to the exec. The maker dies with the game: its
    // files are written whole, and a day left without its proof is made again next time.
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
    return false;
  }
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
