#pragma once
// Bindings: which device input gives which engine input. Keys and gamepad buttons give a
// named key (what game code reads through Input::GetKey) or a host action (full screen,
// collider outlines); gamepad sticks and triggers give a share of a named axis. The game
// ships its table in content/input/bindings.json; a player's bindings.json in the data
// folder replaces entries of it. A key with no entry keeps its own name.
//
// File layout (every section optional):
//   { "keys":       { "keypad enter": {"key": "return"}, "f11": {"action": "fullscreen"} },
//     "buttons":    { "a": {"key": "return"}, "x": null },
//     "padAxes":    { "lefty": {"axis": "Vertical", "scale": -1, "deadZone": 0.18} } }
// null unbinds: the key is then ignored, the button or stick gives nothing.
// Device names are checked by the back end that knows them (see BindingNames).

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {

struct BindingTarget {
  enum class Kind { None, Key, Action, Axis };
  Kind kind = Kind::None;
  std::string name;       // key, action or axis name
  float scale = 1.0f;     // axis: the device value times this
  float deadZone = 0.0f;  // axis: device values closer to 0 than this count as 0
};

struct Bindings {
  std::map<std::string, BindingTarget> keys;     // device key name, lower case
  std::map<std::string, BindingTarget> buttons;  // gamepad button name
  std::map<std::string, BindingTarget> padAxes;  // gamepad stick or trigger name

  // Entries of `over` replace those here for the same device input.
  void Overlay(const Bindings& over);
};

// Host actions a key or button may name.
inline constexpr const char* kBindingActions[] = {"fullscreen", "debug-draw"};

// What names exist: the device's keys, buttons and axes, and the engine's axes.
struct BindingNames {
  std::function<bool(const std::string&)> isKey, isButton, isPadAxis, isAxis;
};

// Parses a bindings file. False with every fault of it in `errors`, each naming the file
// and the entry ("bindings.json: buttons.z: no gamepad button 'z'"); `out` is then
// untouched, so a bad file changes nothing.
bool ParseBindings(const std::string& text, const std::string& fileName, const BindingNames& names,
                   Bindings& out, std::vector<std::string>& errors);

}  // namespace eng
