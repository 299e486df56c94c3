#include "engine/platform/Application.h"

#include <csignal>

#include <atomic>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace eng {
namespace {

// Android is tested before Linux because its compilers define __linux__ as well.
constexpr Platform kBuiltFor =
#if defined(__ANDROID__)
    Platform::Android;
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
    Platform::IPhone;
#else
    Platform::Mac;
#endif
#elif defined(_WIN32)
    Platform::Windows;
#elif defined(__linux__)
    Platform::Linux;
#else
    Platform::Other;
#endif

// Atomic and lock-free so that a SIGINT / SIGTERM handler may request the quit.
std::atomic<bool> gQuit{false};
Platform gPlatform = kBuiltFor;
bool gFocused = true;
void (*gRumble)(float, int) = nullptr;
int gRumbleRequests = 0;

}  // namespace

void Application::Quit() {
  gQuit.store(true);
}

namespace {
extern "C" void OnQuitSignal(int sig) {
  // The flag may also come from Quit(), in which case even the first signal ends the process. The
  // default action is restored before raising, or the signal would come back to this handler.
  if (gQuit.load()) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  gQuit.store(true);
}
}  // namespace

void Application::QuitOnSignals() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, OnQuitSignal);
}
bool Application::quitRequested() {
  return gQuit.load();
}
void Application::ClearQuitRequest() {
  gQuit.store(false);
}

Platform Application::platform() {
  return gPlatform;
}
void Application::SetPlatform(Platform platform) {
  gPlatform = platform;
}
void Application::ResetPlatform() {
  gPlatform = kBuiltFor;
}
bool Application::isMobilePlatform() {
  return gPlatform == Platform::Android || gPlatform == Platform::IPhone;
}

bool Application::hasFocus() {
  return gFocused;
}
void Application::SetFocus(bool focused) {
  gFocused = focused;
}

void Application::Rumble(float strength, int milliseconds) {
  ++gRumbleRequests;
  if (gRumble) gRumble(strength, milliseconds);
}
void Application::SetRumbleHandler(void (*handler)(float, int)) {
  gRumble = handler;
}
int Application::rumbleRequests() {
  return gRumbleRequests;
}

std::string_view PlatformName(Platform platform) {
  switch (platform) {
    case Platform::Android:
      return "Android";
    case Platform::IPhone:
      return "IPhone";
    case Platform::Linux:
      return "Linux";
    case Platform::Windows:
      return "Windows";
    case Platform::Mac:
      return "Mac";
    case Platform::Other:
      return "Other";
  }
  return "Other";
}

}  // namespace eng
