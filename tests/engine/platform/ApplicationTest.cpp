/*
 * Checks the quit flag, also when it is raised from a signal handler, and the platform query with
 * its override. Both are static state shared by the whole process, so each test puts back what it
 * changed.
 */
#include "engine/platform/Application.h"

#include <gtest/gtest.h>

#include <csignal>

namespace eng {
namespace {

TEST(Application, QuitSetsTheFlagTheLoopReads) {
  Application::ClearQuitRequest();
  EXPECT_FALSE(Application::quitRequested());
  Application::Quit();
  EXPECT_TRUE(Application::quitRequested());
  Application::ClearQuitRequest();
  EXPECT_FALSE(Application::quitRequested());
}

TEST(Application, QuitFromASignalHandler) {
  Application::ClearQuitRequest();
  auto old = std::signal(SIGUSR1, [](int) { Application::Quit(); });
  // raise returns only after the handler has run, so the old handler can be restored straight
  // away.
  std::raise(SIGUSR1);
  std::signal(SIGUSR1, old);
  EXPECT_TRUE(Application::quitRequested());
  Application::ClearQuitRequest();
}

TEST(Application, PlatformIsDetectedAndSettable) {
#if defined(__linux__) && !defined(__ANDROID__)
  EXPECT_EQ(Application::platform(), Platform::Linux);
#endif
  EXPECT_FALSE(Application::isMobilePlatform());
  // The override must change the mobile answer too, until ResetPlatform drops it.
  Application::SetPlatform(Platform::Android);
  EXPECT_EQ(Application::platform(), Platform::Android);
  EXPECT_TRUE(Application::isMobilePlatform());
  EXPECT_EQ(PlatformName(Application::platform()), "Android");
  Application::ResetPlatform();
  EXPECT_FALSE(Application::isMobilePlatform());
}

}  // namespace
}  // namespace eng
