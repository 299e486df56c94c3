#include "engine/ui/Focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace eng {

namespace {

constexpr float kStickThreshold = 0.5f;
// Seconds: a direction held from time 0 moves at about 0, 0.4, 0.55 and 0.7.
constexpr double kRepeatDelay = 0.4, kRepeatRate = 0.15;

// The button's centre in screen pixels, and its area in canvas units.
Vec2 ScreenCentre(const GameObject& go) {
  const UiLayout l = ComputeUiLayout(go);
  const Vec2 c = l.ToCanvas(l.rect.center());
  return l.canvas ? l.canvas->CanvasToScreen(c) : c;
}

float Area(const GameObject& go) {
  const Rect b = ComputeUiLayout(go).CanvasBounds();
  return b.width * b.height;
}

// An enabled marker on the object or any ancestor is enough, so a nested canvas inherits it from
// its parent canvas.
bool UnderNavigation(const GameObject& go) {
  for (const Transform* t = &go.transform(); t; t = t->parent())
    if (auto* nav = t->gameObject().GetComponent<KeyboardNavigation>(); nav && nav->enabled())
      return true;
  return false;
}

}  // namespace

std::vector<Selectable*> FocusSystem::Candidates() const {
  std::vector<Selectable*> out;
  Engine* e = engine();
  if (!e) return out;
  UISystem* ui = e->FindSystem<UISystem>();
  if (!ui) return out;
  for (Canvas* canvas : ui->SortedCanvases()) {
    if (!UnderNavigation(canvas->gameObject())) continue;
    canvas->ForEachInDrawOrder([&](GameObject& go, int) {
      Selectable* b = go.GetComponent<Button>();
      if (!b) b = go.GetComponent<InputField>();
      if (!b || !b->IsInteractable() || b->destroyPending()) return;
      // HandlerAt takes screen pixels, which is why ScreenCentre scales back from canvas units.
      if (ui->HandlerAt(ScreenCentre(go)) != &go) return;  // covered, off screen or scaled away
      out.push_back(b);
    });
  }
  return out;
}

Selectable* FocusSystem::Default(const std::vector<Selectable*>& candidates) const {
  // The biggest button is the screen's main action (play, claim, buy). Between buttons of
  // one size (a dialog's YES and NO) the back or close action wins: the safe choice.
  Selectable* best = nullptr;
  float bestArea = -1;
  auto isBack = [](Selectable* b) {
    auto* mark = b->gameObject().GetComponent<FocusBack>();
    return mark && mark->enabled();
  };
  for (Selectable* b : candidates) {
    const float a = Area(b->gameObject());
    if (a > bestArea + 1 || (std::fabs(a - bestArea) <= 1 && isBack(b) && !isBack(best))) {
      best = b;
      bestArea = std::max(a, bestArea);
    }
  }
  return best;
}

Selectable* FocusSystem::focused() const {
  return visible_ ? focused_.get() : nullptr;
}

void FocusSystem::Focus(Selectable* button) {
  focused_.Reset(button);
  visible_ = button != nullptr;
}

bool FocusSystem::Move(Vec2 dir) {
  const std::vector<Selectable*> candidates = Candidates();
  Selectable* current = focused_.get();
  const bool reachable =
      current && std::find(candidates.begin(), candidates.end(), current) != candidates.end();
  // A hidden or unreachable focus has no useful starting point, so this move only shows the
  // default button. With no candidates the focus becomes null and hidden.
  if (!visible_ || !reachable) {
    Focus(Default(candidates));
    return focused_.get() != nullptr;
  }
  const Vec2 from = ScreenCentre(current->gameObject());
  Selectable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Selectable* b : candidates) {
    if (b == current) continue;
    const Vec2 d = ScreenCentre(b->gameObject()) - from;
    const float along = d.x * dir.x + d.y * dir.y;
    // Must lie more than one pixel ahead, so buttons level with the current one don't count as
    // being in that direction.
    if (along <= 1.0f) continue;
    const float across = std::fabs(d.x * dir.y - d.y * dir.x);
    // Sideways distance costs double. Moving right, a button at (100, 0) scores 100 and one at
    // (60, 30) scores 60 + 2 * 30 = 120, so the straight one wins.
    const float score = along + 2.0f * across;
    if (score < bestScore) {
      bestScore = score;
      best = b;
    }
  }
  if (best) Focus(best);
  return best != nullptr;
}

bool FocusSystem::PressFocused() {
  Selectable* s = focused();
  if (!s) return false;
  const std::vector<Selectable*> candidates = Candidates();
  // The focus may have been covered or disabled since it was set.
  if (std::find(candidates.begin(), candidates.end(), s) == candidates.end()) return false;
  if (auto* field = dynamic_cast<InputField*>(s)) {
    field->ActivateInputField();
    return true;
  }
  if (UISystem* ui = engine()->FindSystem<UISystem>()) return ui->Click(s->gameObject()).empty();
  return static_cast<Button*>(s)->Press();
}

bool FocusSystem::Back() {
  Selectable* target = nullptr;
  // Candidates come in draw order, so letting later marks overwrite earlier ones leaves the
  // topmost.
  for (Selectable* b : Candidates())
    if (auto* mark = b->gameObject().GetComponent<FocusBack>(); mark && mark->enabled()) target = b;
  if (!target) return false;
  if (UISystem* ui = engine()->FindSystem<UISystem>())
    return ui->Click(target->gameObject()).empty();
  return false;
}

void FocusSystem::PollInput() {
  Engine* e = engine();
  InputSystem* in = e ? e->FindSystem<InputSystem>() : nullptr;
  UISystem* ui = e ? e->FindSystem<UISystem>() : nullptr;
  if (!in || !ui) return;
  for (const PointerSample& s : in->pointerSamples())
    if (s.down) visible_ = false;
  // While typing the keys belong to the field, also in the frame its edit ends with Return.
  const bool typing = ui->focusedField() != nullptr;
  const bool wasTyping = typing_;
  typing_ = typing;
  if (typing || wasTyping) return;

  // A key's press moves at once (a tap may press and release within one frame); the axes add
  // the stick and the repeats while a direction is held.
  Vec2 tap(0, 0);
  if (in->GetKeyDown("up") || in->GetKeyDown("w")) tap = {0, 1};
  if (in->GetKeyDown("down") || in->GetKeyDown("s")) tap = {0, -1};
  if (in->GetKeyDown("left") || in->GetKeyDown("a")) tap = {-1, 0};
  if (in->GetKeyDown("right") || in->GetKeyDown("d")) tap = {1, 0};
  const Vec2 raw(in->HasAxis("Horizontal") ? in->GetAxisRaw("Horizontal") : 0.0f,
                 in->HasAxis("Vertical") ? in->GetAxisRaw("Vertical") : 0.0f);
  Vec2 dir(0, 0);
  if (std::fabs(raw.x) >= std::fabs(raw.y)) {
    if (std::fabs(raw.x) > kStickThreshold) dir.x = raw.x > 0 ? 1.0f : -1.0f;
  } else if (std::fabs(raw.y) > kStickThreshold) {
    dir.y = raw.y > 0 ? 1.0f : -1.0f;
  }
  const double now = Time::realtimeSinceStartup();
  if (tap != Vec2(0, 0)) {
    Move(tap);
    repeatAt_ = now + kRepeatDelay;
    held_ = tap;
  } else if (dir != Vec2(0, 0) && (dir != held_ || now >= repeatAt_)) {
    const bool fresh = dir != held_;
    Move(dir);
    repeatAt_ = now + (fresh ? kRepeatDelay : kRepeatRate);
    held_ = dir;
  } else if (dir == Vec2(0, 0)) {
    held_ = dir;
  }

  if (in->GetKeyDown("return") || in->GetKeyDown("kp_enter")) {
    if (!PressFocused()) {
      if (const auto c = Candidates(); !c.empty()) Focus(Default(c));
    }
  }
  if (backKey_ && in->GetBackKeyDown()) Back();

  // A panel opened over the focused button (a dialog) takes the focus: the frame never shows
  // through it, and lands on the panel's own default.
  if (visible_) {
    Selectable* current = focused_.get();
    const std::vector<Selectable*> candidates = Candidates();
    if (!current || std::find(candidates.begin(), candidates.end(), current) == candidates.end()) {
      Selectable* next = Default(candidates);
      focused_.Reset(next);
      visible_ = next != nullptr;
    }
  }
}

void FocusSystem::SceneUnloading() {
  focused_.Reset();
  visible_ = false;
  // A direction still held when the next scene starts then counts as a fresh push.
  held_ = Vec2(0, 0);
}

}  // namespace eng
