#include <gtest/gtest.h>
#include "tests/support/Skips.h"

#include <cstdlib>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/sdl/SdlInput.h"
#include "engine/platform/sdl/SdlWindow.h"
#include "tests/engine/platform/TempDir.h"

namespace eng {
namespace {

std::string ShippedBindings() {
  return std::string(SKY_SOURCE_DIR) + "/content/input/bindings.json";
}

TEST(SdlKeys, SdlNamesBecomeTheEngineInputNamesThroughTheShippedTable) {
  Log::SetEcho(false);
  Log::Clear();
  Engine engine;
  const Bindings b =
      LoadBindings(engine.System<InputSystem>(), ShippedBindings(), "/nonexistent/bindings.json");
  EXPECT_EQ(Log::Count(LogLevel::Error) + Log::Count(LogLevel::Warning), 0)
      << "the shipped table is valid";
  // What SDL_GetKeyName returns for the keys the game reads, and what the input model gets.
  using Kind = BindingTarget::Kind;
  const std::tuple<const char*, Kind, const char*> cases[] = {
      {"Left", Kind::Key, "left"},
      {"Up", Kind::Key, "up"},
      {"W", Kind::Key, "w"},
      {"Q", Kind::Key, "q"},
      {"Escape", Kind::Key, "escape"},
      {"Space", Kind::Key, "space"},
      {"Return", Kind::Key, "return"},
      {"Keypad Enter", Kind::Key, "return"},  // both confirm
      {"AC Back", Kind::Key, "escape"},       // a phone's back key
      {"Left Shift", Kind::Key, "shift"},
      {"Right Ctrl", Kind::Key, "ctrl"},
      {"F11", Kind::Action, "fullscreen"},
      {"F3", Kind::Action, "debug-draw"},
      {"", Kind::None, ""}};
  for (const auto& [sdl, kind, name] : cases) {
    const BindingTarget t = KeyTarget(b, sdl);
    EXPECT_EQ(t.kind, kind) << sdl;
    EXPECT_EQ(t.name, name) << sdl;
  }
  EXPECT_EQ(KeyTarget(b, nullptr).kind, Kind::None);
  // Pad buttons press keys: A and B confirm and go back, the d-pad moves like the arrows.
  const std::pair<const char*, const char*> pad[] = {
      {"a", "return"},    {"b", "escape"},    {"leftshoulder", "q"}, {"dpup", "up"},
      {"dpdown", "down"}, {"dpleft", "left"}, {"dpright", "right"}};
  for (const auto& [button, key] : pad) {
    ASSERT_TRUE(b.buttons.count(button)) << button;
    EXPECT_EQ(b.buttons.at(button).kind, Kind::Key) << button;
    EXPECT_EQ(b.buttons.at(button).name, key) << button;
  }
  EXPECT_EQ(b.padAxes.at("righttrigger").name, "Vertical");
}

TEST(SdlKeys, APlayersFileChangesBindingsAndAFaultyOneIsIgnoredWithItsFaultsLogged) {
  Log::SetEcho(false);
  Engine engine;
  test::TempDir dir;
  const std::string mine = (dir / "bindings.json").string();
  std::ofstream(mine)
      << R"({"keys": {"space": {"key": "w"}, "F11": null}, "buttons": {"x": {"action": "debug-draw"}}})";
  Log::Clear();
  Bindings b = LoadBindings(engine.System<InputSystem>(), ShippedBindings(), mine);
  EXPECT_EQ(KeyTarget(b, "Space").name, "w") << "space throttles now";
  EXPECT_EQ(KeyTarget(b, "F11").kind, BindingTarget::Kind::None);
  EXPECT_EQ(b.buttons.at("x").name, "debug-draw");
  EXPECT_EQ(b.buttons.at("a").name, "return") << "the game's other bindings stay";

  std::ofstream(mine)
      << R"({"keys": {"space": {"key": "w"}, "Nokey": {"key": "w"}}, "buttons": {"a": {"action": "jump"}}})";
  Log::Clear();
  b = LoadBindings(engine.System<InputSystem>(), ShippedBindings(), mine);
  EXPECT_EQ(KeyTarget(b, "Space").name, "space") << "nothing of a faulty file is used";
  EXPECT_TRUE(Log::Contains(LogLevel::Error, mine + ": keys.Nokey: no key 'Nokey'"));
  EXPECT_TRUE(Log::Contains(LogLevel::Error, mine + ": buttons.a: no action 'jump'"));
  EXPECT_TRUE(
      Log::Contains(LogLevel::Warning, "your bindings file is not used until it is mended"));
}

TEST(SdlWindow, OffscreenWindowHasAContextAndADrawableSize) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EXPECT_TRUE(DisplayAvailable());  // a named driver counts as a display
  WindowOptions o;
  o.width = 200;
  o.height = 100;
  std::string error;
  auto w = SdlWindow::Create(o, &error);
  if (!w) SKY_SKIP_OR_FAIL("no GL here: " << error);
  EXPECT_TRUE(w->offscreen());
  int dw = 0, dh = 0;
  w->DrawableSize(dw, dh);
  EXPECT_EQ(dw, 200);
  EXPECT_EQ(dh, 100);
  EXPECT_NE(SdlWindow::GetProcAddress("glClear"), nullptr);
}

}  // namespace
}  // namespace eng
