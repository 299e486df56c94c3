#include "game/replay/SelfRun.h"

#include <cerrno>
#include <cstring>

#if defined(__linux__) && !defined(__ANDROID__)
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#define SKY_CAN_SPAWN 1
#endif

namespace game {

bool CanRunSelf() {
#ifdef SKY_CAN_SPAWN
  return true;
#else
  return false;
#endif
}

int RunSelf(const std::vector<std::string>& args, std::string& error) {
#ifdef SKY_CAN_SPAWN
  // Everything the child needs is made before the fork: after it, no allocation.
  static char name[] = "skystunt";
  std::vector<char*> argv{name};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to the exec. The child dies with the game, so it
    // never outlives it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::execve("/proc/self/exe", argv.data(), environ);
    ::_exit(127);
  }
  if (pid < 0) error = std::strerror(errno);
  return pid < 0 ? -1 : pid;
#else
  (void)args;
  error = "this platform cannot start the program";
  return -1;
#endif
}

}  // namespace game
