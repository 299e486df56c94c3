#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/sdl/SdlLoop.h"
#include "engine/platform/sdl/SdlWindow.h"

namespace eng {
namespace {

TEST(SdlKeys, SdlNamesBecomeTheEngineInputNames) {
  // What SDL_GetKeyName returns for the keys the game reads, and the name the input model uses.
  const std::pair<const char*, const char*> cases[] = {
      {"Left", "left"},     {"Right", "right"},  {"Up", "up"},         {"Down", "down"},
      {"A", "a"},           {"D", "d"},          {"W", "w"},           {"S", "s"},
      {"Q", "q"},           {"E", "e"},          {"Escape", "escape"}, {"Space", "space"},
      {"Return", "return"}, {"Keypad Enter", "return"},  // both confirm
      {"Left Shift", "shift"}, {"Right Ctrl", "ctrl"},   {"Backspace", "backspace"},
      {"", ""}};
  for (const auto& [sdl, engine] : cases) EXPECT_EQ(EngineKeyName(sdl), engine) << sdl;
  EXPECT_EQ(EngineKeyName(nullptr), "");
}

TEST(SdlWindow, OffscreenWindowHasAContextAndADrawableSize) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EXPECT_TRUE(DisplayAvailable());  // a named driver counts as a display
  WindowOptions o;
  o.width = 200;
  o.height = 100;
  std::string error;
  auto w = SdlWindow::Create(o, &error);
  if (!w) GTEST_SKIP() << "no GL here: " << error;
  EXPECT_TRUE(w->offscreen());
  int dw = 0, dh = 0;
  w->DrawableSize(dw, dh);
  EXPECT_EQ(dw, 200);
  EXPECT_EQ(dh, 100);
  EXPECT_NE(SdlWindow::GetProcAddress("glClear"), nullptr);
}

}  // namespace
}  // namespace eng
