#include "game/gameplay/TouchTexts.h"

#include <cctype>
#include <string_view>

namespace game {
namespace {

struct KeyName {
  std::string_view keys, control;
};

// The keys the texts name, with the on-screen control each one stands for.
constexpr KeyName kKeys[] = {
    {"Up / W", "the gas pedal"},
    {"Down / S", "the brake pedal"},
    {"Q / E", "the tilt buttons"},
};

const KeyName* KeyAt(std::string_view s) {
  for (const KeyName& k : kKeys)
    if (s == k.keys) return &k;
  return nullptr;
}

bool WordEdge(const std::string& s, std::size_t at) {
  return at >= s.size() || !std::isalnum(static_cast<unsigned char>(s[at]));
}

}  // namespace

std::string TextForTouch(std::string text) {
  // " (or Up / W)" and " (Q / E)": the brackets and the space before them go.
  for (std::size_t from = 0, open; (open = text.find(" (", from)) != std::string::npos;) {
    const std::size_t close = text.find(')', open);
    if (close == std::string::npos) break;
    std::string_view inside = std::string_view(text).substr(open + 2, close - open - 2);
    if (inside.starts_with("or ")) inside.remove_prefix(3);
    if (KeyAt(inside))
      text.erase(open, close + 1 - open);
    else
      from = open + 2;
  }
  // "hold Q / E in the air": the control by name.
  for (const KeyName& k : kKeys)
    for (std::size_t at = 0; (at = text.find(k.keys, at)) != std::string::npos;) {
      if ((at > 0 && !WordEdge(text, at - 1)) || !WordEdge(text, at + k.keys.size())) {
        at += k.keys.size();
        continue;
      }
      text.replace(at, k.keys.size(), k.control);
      at += k.control.size();
    }
  return text;
}

}  // namespace game
