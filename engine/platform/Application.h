#pragma once
// eng::Application: the quit request the app loop reads, and which platform the game runs on.
// The loop itself lives in the app and its back ends, not here.

#include <string_view>

namespace eng {

enum class Platform { Android, IPhone, Linux, Windows, Mac, Other };

class Application {
 public:
  // Asks the app loop to finish after the current frame. Safe from a signal handler.
  static void Quit();
  static bool quitRequested();
  // Forgets a quit request (tests, or an app that restarts its loop).
  static void ClearQuitRequest();
  // SIGINT, SIGTERM and SIGHUP request the quit, so that the loop ends and the program leaves
  // through its normal path (services flushed, files closed). A second signal ends the
  // process at once, for a loop that does not answer.
  static void QuitOnSignals();

  // The platform detected when this was compiled, unless SetPlatform chose another (tests
  // use it to take the Android or desktop path).
  static Platform platform();
  static void SetPlatform(Platform platform);
  static void ResetPlatform();
  static bool isMobilePlatform();
};

// "Android", "IPhone", "Linux", ...
std::string_view PlatformName(Platform platform);

}  // namespace eng
