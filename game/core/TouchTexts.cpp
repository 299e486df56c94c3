#include "game/core/TouchTexts.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/ui/Graphic.h"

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

// A bracket such as "(or Up / W)" or "(Esc)": key names only, apart from a leading "or".
bool NamesKeys(std::string_view s) {
  constexpr std::string_view kKeyWords[] = {"Up", "Down", "W", "S", "Q", "E", "Esc"};
  if (s.starts_with("or ")) s.remove_prefix(3);
  if (s.empty()) return false;
  for (;;) {
    const std::size_t cut = s.find(" / ");
    const std::string_view word = s.substr(0, cut);
    if (std::find(std::begin(kKeyWords), std::end(kKeyWords), word) == std::end(kKeyWords))
      return false;
    if (cut == std::string_view::npos) return true;
    s.remove_prefix(cut + 3);
  }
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
    if (NamesKeys(std::string_view(text).substr(open + 2, close - open - 2)))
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

void TouchText::Awake() {
  if (!eng::Application::isMobilePlatform()) return;
  if (auto* text = gameObject().GetComponent<eng::Text>()) text->text = TextForTouch(text->text);
}

}  // namespace game
