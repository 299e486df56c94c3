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

  // Whether the window has the input focus and is not minimised (true without a window).
  // The platform loop reports changes; gameplay pauses itself while it is false.
  static bool hasFocus();
  static void SetFocus(bool focused);

  // Rumbles every gamepad that can, `strength` 0..1 for `milliseconds`. The platform loop
  // installs the handler; without one (headless, tests) the request is only counted.
  static void Rumble(float strength, int milliseconds);
  static void SetRumbleHandler(void (*handler)(float strength, int milliseconds));
  static int rumbleRequests();
};

// "Android", "IPhone", "Linux", ...
std::string_view PlatformName(Platform platform);

}  // namespace eng
