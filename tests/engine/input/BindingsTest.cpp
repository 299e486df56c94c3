#include <gtest/gtest.h>

#include "engine/input/Bindings.h"

namespace {

using eng::BindingTarget;
using Kind = BindingTarget::Kind;

// A device with keys a..z and f1..f12, buttons a/b/x/y, axes leftx/lefty; engine axes
// Horizontal and Vertical.
eng::BindingNames Names() {
  eng::BindingNames n;
  n.isKey = [](const std::string& s) {
    return (s.size() == 1 && s[0] >= 'a' && s[0] <= 'z') || s == "f3" || s == "f11";
  };
  n.isButton = [](const std::string& s) { return s == "a" || s == "b" || s == "x" || s == "y"; };
  n.isPadAxis = [](const std::string& s) { return s == "leftx" || s == "lefty"; };
  n.isAxis = [](const std::string& s) { return s == "Horizontal" || s == "Vertical"; };
  return n;
}

TEST(Bindings, ParsesEachKindOfTargetAndAPlayerFileReplacesEntries) {
  eng::Bindings game;
  std::vector<std::string> errors;
  ASSERT_TRUE(eng::ParseBindings(R"({
      "keys": {"F11": {"action": "fullscreen"}, "z": {"key": "Space"}},
      "buttons": {"a": {"key": "return"}, "x": {"key": "q"}},
      "padAxes": {"lefty": {"axis": "Vertical", "scale": -1, "deadZone": 0.2}}})",
                                 "game.json", Names(), game, errors))
      << errors.front();
  EXPECT_EQ(game.keys.at("f11").kind, Kind::Action) << "device names are matched in lower case";
  EXPECT_EQ(game.keys.at("z").name, "space") << "engine key names are lower case";
  const BindingTarget& y = game.padAxes.at("lefty");
  EXPECT_EQ(y.kind, Kind::Axis);
  EXPECT_EQ(y.name, "Vertical");
  EXPECT_FLOAT_EQ(y.scale, -1.0f);
  EXPECT_FLOAT_EQ(y.deadZone, 0.2f);

  eng::Bindings player;
  ASSERT_TRUE(eng::ParseBindings(R"({"buttons": {"x": null, "y": {"key": "e"}}})", "mine.json",
                                 Names(), player, errors));
  game.Overlay(player);
  EXPECT_EQ(game.buttons.at("a").name, "return") << "entries the player leaves out stay";
  EXPECT_EQ(game.buttons.at("x").kind, Kind::None) << "null unbinds";
  EXPECT_EQ(game.buttons.at("y").name, "e");
  EXPECT_EQ(game.keys.at("f11").name, "fullscreen");
}

TEST(Bindings, EveryFaultOfAFileIsNamedAndNothingIsTaken) {
  struct Row {
    const char* text;
    const char* message;
  };
  const Row rows[] = {
      {R"({"keys": {"f3": {"action": "debug-draw"})",
       "b.json: not a JSON object (is the file cut short or mistyped?)"},
      {R"({"mice": {}})", "b.json: unknown section 'mice' (known: keys, buttons, padAxes)"},
      {R"({"keys": []})", "b.json: keys needs an object of bindings"},
      {R"({"keys": {"numpad 99": {"key": "w"}}})", "b.json: keys.numpad 99: no key 'numpad 99'"},
      {R"({"buttons": {"z": {"key": "w"}}})", "b.json: buttons.z: no gamepad button 'z'"},
      {R"({"padAxes": {"rightx": {"axis": "Horizontal"}}})",
       "b.json: padAxes.rightx: no gamepad axis 'rightx'"},
      {R"({"keys": {"a": "w"}})",
       R"(b.json: keys.a: needs an object such as {"key": ...} or null)"},
      {R"({"keys": {"a": {"key": "w", "action": "fullscreen"}}})",
       R"(b.json: keys.a: needs exactly one of "key" and "action")"},
      {R"({"keys": {"a": {"action": "jump"}}})",
       "b.json: keys.a: no action 'jump' (known: fullscreen, debug-draw)"},
      {R"({"keys": {"a": {"key": ""}}})", "b.json: keys.a: key needs a name"},
      {R"({"keys": {"a": {"axis": "Vertical"}}})", "b.json: keys.a: unknown field 'axis'"},
      {R"({"padAxes": {"leftx": {"axis": "Sideways"}}})",
       "b.json: padAxes.leftx: no input axis 'Sideways'"},
      {R"({"padAxes": {"leftx": {"axis": "Horizontal", "scale": 2}}})",
       "b.json: padAxes.leftx: scale needs a number from -1 to 1"},
      {R"({"padAxes": {"leftx": {"axis": "Horizontal", "deadZone": "big"}}})",
       "b.json: padAxes.leftx: deadZone needs a number"},
      {R"({"padAxes": {"leftx": {"axis": "Horizontal", "deadZone": 1}}})",
       "b.json: padAxes.leftx: deadZone needs a number from 0 up to (not including) 1"},
  };
  for (const Row& row : rows) {
    eng::Bindings b;
    b.keys["q"] = {Kind::Key, "q"};
    std::vector<std::string> errors;
    EXPECT_FALSE(eng::ParseBindings(row.text, "b.json", Names(), b, errors)) << row.text;
    ASSERT_EQ(errors.size(), 1u) << row.text;
    EXPECT_EQ(errors[0], row.message);
    EXPECT_EQ(b.keys.size(), 1u) << "a refused file leaves the bindings as they were";
  }
  // Two faults and a good entry: both faults are reported, the good entry is not taken.
  eng::Bindings b;
  std::vector<std::string> errors;
  EXPECT_FALSE(
      eng::ParseBindings(R"({"keys": {"a": {"key": "w"}, "b": 3}, "buttons": {"z": null}})",
                         "b.json", Names(), b, errors));
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_TRUE(b.keys.empty());
}

}  // namespace
