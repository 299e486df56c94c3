#include "game/replay/SelfRun.h"

#include <cerrno>
#include <cstring>

#if defined(__linux__) && !defined(__ANDROID__)
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#define SKY_CAN_SPAWN 1
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include <nlohmann/json.hpp>

// The page's side of it is web/pre.js (which starts the worker) and web/child.js (the worker).
EM_JS(int, sky_can_run_self, (), { return skystuntCanRunSelf(); });
EM_JS(int, sky_run_self, (const char* job), { return skystuntRunSelf(UTF8ToString(job)); });
EM_JS(int, sky_poll_self, (int child), { return skystuntPollSelf(child); });
EM_JS(void, sky_stop_self, (int child), { skystuntStopSelf(child); });
#endif

namespace game {

bool CanRunSelf() {
#ifdef SKY_CAN_SPAWN
  return true;
#elif defined(__EMSCRIPTEN__)
  return sky_can_run_self() != 0;
#else
  return false;
#endif
}

int RunSelf(const std::vector<std::string>& args, std::string& error, const SelfRunFiles& files) {
#ifdef SKY_CAN_SPAWN
  // The child shares the game's folders; only its output may go to a file of its own.
  // Everything the child needs is made before the fork: after it, no allocation.
  static char name[] = "skystunt";
  std::vector<char*> argv{name};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int out = files.log.empty()
                      ? ::open("/dev/null", O_WRONLY | O_CLOEXEC)
                      : ::open(files.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0 && !files.log.empty()) {
    error = "cannot make " + files.log + ": " + std::strerror(errno);
    return -1;
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to the exec. The child dies with the game, so it
    // never outlives it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    ::execve("/proc/self/exe", argv.data(), environ);
    ::_exit(127);
  }
  if (pid < 0) error = std::strerror(errno);
  if (out >= 0) ::close(out);
  return pid < 0 ? -1 : pid;
#elif defined(__EMSCRIPTEN__)
  if (!CanRunSelf()) {
    error = "this page cannot start a worker";
    return -1;
  }
  const nlohmann::json job = {{"args", args}, {"in", files.in}, {"out", files.out}};
  const int child = sky_run_self(job.dump().c_str());
  if (child < 0) error = "the worker could not be started (a file to give it is missing)";
  return child;
#else
  (void)args;
  (void)files;
  error = "this platform cannot start the program";
  return -1;
#endif
}

std::optional<int> PollSelf(int child, bool wait) {
  if (child <= 0) return std::nullopt;
#ifdef SKY_CAN_SPAWN
  int status = 0;
  if (::waitpid(child, &status, wait ? 0 : WNOHANG) != child) return std::nullopt;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#elif defined(__EMSCRIPTEN__)
  (void)wait;
  const int status = sky_poll_self(child);
  if (status == -2) return std::nullopt;  // still running
  return status;
#else
  (void)wait;
  return std::nullopt;
#endif
}

void StopSelf(int child, bool atOnce) {
  if (child <= 0) return;
#ifdef SKY_CAN_SPAWN
  ::kill(child, atOnce ? SIGKILL : SIGTERM);
#elif defined(__EMSCRIPTEN__)
  (void)atOnce;
  sky_stop_self(child);
#else
  (void)atOnce;
#endif
}

}  // namespace game
