#include "app/WebHooks.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/ui/ModalOverlay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace app {
namespace {

GameApp* gGame = nullptr;
std::string gAnswer;

// The topmost active, interactable button labelled `text` (the order ClickText uses).
eng::GameObject* ButtonLabelled(eng::UISystem& ui, const std::string& text) {
  const auto canvases = ui.SortedCanvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    std::vector<eng::GameObject*> order;
    (*it)->ForEachInDrawOrder([&](eng::GameObject& go, int) { order.push_back(&go); });
    for (auto g = order.rbegin(); g != order.rend(); ++g) {
      eng::Button* b = (*g)->GetComponent<eng::Button>();
      const eng::Text* label = b ? (*g)->GetComponentInChildren<eng::Text>() : nullptr;
      if (label && label->text == text && b->IsInteractable()) return *g;
    }
  }
  return nullptr;
}

}  // namespace

void SetWebGame(GameApp* game) {
  gGame = game;
}

}  // namespace app

extern "C" {

// The active scene's name ("" before the first one).
EMSCRIPTEN_KEEPALIVE const char* sky_web_scene() {
  app::gAnswer = app::gGame ? app::gGame->engine().activeSceneName() : std::string();
  return app::gAnswer.c_str();
}

// Where the widget at object path `what` (or else the button labelled `what`) is drawn:
// "x y width height" in drawable pixels from the top left, of a screen "width height";
// "" when there is no such active widget.
EMSCRIPTEN_KEEPALIVE const char* sky_web_locate(const char* what) {
  app::gAnswer.clear();
  if (!app::gGame || !what) return "";
  eng::Engine& engine = app::gGame->engine();
  eng::UISystem& ui = engine.System<eng::UISystem>();
  const std::string name = what;
  eng::GameObject* go = nullptr;
  if (name == "@ad-close") {
    // The close button of the advertisement card over every scene.
    const eng::ModalOverlaySystem& overlay = engine.System<eng::ModalOverlaySystem>();
    go = overlay.visible() ? overlay.closeButton() : nullptr;
  } else {
    go = engine.FindByPath(name);
    if (!go || !go->activeInHierarchy()) go = app::ButtonLabelled(ui, name);
  }
  if (!go || !go->activeInHierarchy()) return "";
  const eng::UiLayout layout = eng::ComputeUiLayout(*go);
  if (!layout.canvas) return "";
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const eng::Vec2 c : layout.CanvasCorners()) {
    const eng::Vec2 s = layout.canvas->CanvasToScreen(c);
    x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
  }
  const eng::Vec2 screen = ui.screenSize();
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.1f %.1f %.1f %.1f %.0f %.0f", x0, screen.y - y1, x1 - x0,
                y1 - y0, screen.x, screen.y);
  app::gAnswer = buf;
  return app::gAnswer.c_str();
}

}  // extern "C"

extern "C" {

// 1 while the advertisement card covers the screen.
EMSCRIPTEN_KEEPALIVE int sky_web_ad() {
  return app::gGame && app::gGame->engine().System<eng::ModalOverlaySystem>().visible() ? 1 : 0;
}

// The text of the label at object path `path` or the first one under it; "" when none.
EMSCRIPTEN_KEEPALIVE const char* sky_web_text(const char* path) {
  app::gAnswer.clear();
  if (!app::gGame || !path) return "";
  eng::GameObject* go = app::gGame->engine().FindByPath(path);
  const eng::Text* label = go ? go->GetComponentInChildren<eng::Text>() : nullptr;
  if (label) app::gAnswer = label->text;
  return app::gAnswer.c_str();
}

}  // extern "C"

// A phone shows its keyboard only for a page's own text box: the page keeps a hidden one,
// focused when a tap lands on one of the game's input fields, and hands its text over.
extern "C" {

// "=TEXT" when the widget at (x, y) (drawable pixels from the top left) is an input field
// that takes typing, TEXT its text; "" otherwise.
EMSCRIPTEN_KEEPALIVE const char* sky_web_field_at(float x, float y) {
  app::gAnswer.clear();
  if (!app::gGame) return "";
  eng::UISystem& ui = app::gGame->engine().System<eng::UISystem>();
  eng::GameObject* hit = ui.Raycast({x, ui.screenSize().y - y});
  eng::InputField* field = hit ? hit->GetComponentInParent<eng::InputField>() : nullptr;
  if (field && field->IsInteractable()) app::gAnswer = "=" + field->text();
  return app::gAnswer.c_str();
}

// 1 while one of the game's input fields takes typing.
EMSCRIPTEN_KEEPALIVE int sky_web_typing() {
  return app::gGame && app::gGame->engine().System<eng::UISystem>().focusedField() ? 1 : 0;
}

// Gives the field that takes typing `text` (cut to its limit); returns what it then holds.
EMSCRIPTEN_KEEPALIVE const char* sky_web_set_field_text(const char* text) {
  app::gAnswer.clear();
  eng::InputField* field =
      app::gGame ? app::gGame->engine().System<eng::UISystem>().focusedField() : nullptr;
  if (!field || !text) return "";
  field->SetText(text);
  app::gAnswer = field->text();
  return app::gAnswer.c_str();
}

// The phone's keyboard said done: the field's edit ends, as Enter ends it.
EMSCRIPTEN_KEEPALIVE void sky_web_end_typing() {
  if (!app::gGame) return;
  if (eng::InputField* field = app::gGame->engine().System<eng::UISystem>().focusedField())
    field->DeactivateInputField();
}

}  // extern "C"
