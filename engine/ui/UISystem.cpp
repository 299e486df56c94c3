#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace eng {

namespace {

bool IsLive(const Component& c) {
  // A component awaiting destruction may still be in the object's list, so it is ruled out first.
  if (c.destroyPending()) return false;
  if (auto* b = dynamic_cast<const Behaviour*>(&c)) return b->isActiveAndEnabled();
  return c.gameObject().activeInHierarchy();
}

bool HasHandler(const GameObject& go) {
  for (auto& c : go.components())
    if (dynamic_cast<PointerHandler*>(c.get()) && IsLive(*c)) return true;
  return false;
}

}  // namespace

void SendPointerEvent(GameObject& obj, PointerEventKind kind, const PointerEventData& e) {
  // Handlers may add components or change activity: walk a snapshot.
  std::vector<Component*> targets;
  // The snapshot takes inactive handlers too; IsLive is asked just before each call, so a handler
  // switched off by an earlier one is skipped and one switched on is reached.
  for (auto& c : obj.components())
    if (dynamic_cast<PointerHandler*>(c.get())) targets.push_back(c.get());
  for (Component* c : targets) {
    if (!IsLive(*c)) continue;
    auto* h = dynamic_cast<PointerHandler*>(c);
    switch (kind) {
      case PointerEventKind::Down:
        h->OnPointerDown(e);
        break;
      case PointerEventKind::Up:
        h->OnPointerUp(e);
        break;
      case PointerEventKind::Click:
        h->OnPointerClick(e);
        break;
      case PointerEventKind::Drag:
        h->OnPointerDrag(e);
        break;
    }
  }
}

UISystem::UISystem() : engine_(Engine::CurrentOrNull()) {
  // Made with the interface so that it exists before any frame phase walks the systems.
  if (engine_) engine_->System<InputSystem>();
}

std::vector<Canvas*> UISystem::ActiveCanvases() const {
  std::vector<Canvas*> out;
  if (!engine_) return out;
  if (canvasesVersion_ != engine_->structureVersion()) {
    canvases_ = engine_->FindObjectsOfType<Canvas>(true);
    canvasesVersion_ = engine_->structureVersion();
  }
  for (Canvas* c : canvases_)
    if (c->gameObject().activeInHierarchy()) out.push_back(c);
  return out;
}

std::vector<Canvas*> UISystem::SortedCanvases() const {
  std::vector<Canvas*> out;
  if (!engine_) return out;
  for (Canvas* c : ActiveCanvases()) {
    if (!c->enabled() || c->renderMode != RenderMode::ScreenSpaceOverlay) continue;
    if (FindRootCanvas(c->gameObject()) != c) continue;  // nested: part of its parent
    out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  return out;
}

GameObject* UISystem::Raycast(Vec2 screen) const {
  auto canvases = SortedCanvases();
  std::vector<GameObject*> targets;
  // Both lists run from bottom to top, so they are walked backwards and the first hit is the
  // topmost.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* canvas = *it;
    const Vec2 p = canvas->ScreenToCanvas(screen);
    targets.clear();
    canvas->ForEachInDrawOrder([&](GameObject& go, int) {
      for (Graphic* g : go.GetComponents<Graphic>())
        if (g->raycastTarget && g->isActiveAndEnabled() && !g->destroyPending()) {
          // One entry per object is enough, however many graphics it has.
          targets.push_back(&go);
          break;
        }
    });
    for (auto t = targets.rbegin(); t != targets.rend(); ++t)
      if (ComputeUiLayout(**t).ContainsCanvasPoint(p)) return *t;
  }
  return nullptr;
}

GameObject* UISystem::HandlerFrom(GameObject* hit) {
  for (GameObject* go = hit; go;) {
    if (HasHandler(*go)) return go;
    Transform* parent = go->transform().parent();
    go = parent ? &parent->gameObject() : nullptr;
  }
  return nullptr;
}

GameObject* UISystem::HandlerAt(Vec2 screen) const {
  return HandlerFrom(Raycast(screen));
}

GameObject* UISystem::pressedObject(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : it->second.pressed.get();
}

void UISystem::PointerDown(float x, float y, int id) {
  const Vec2 pos(x, y);
  PointerState& p = pointers_[id];
  p.held = true;
  p.last = pos;
  GameObject* target = HandlerAt(pos);
  // The old field loses focus before the new press is sent, unless the press lands on that field
  // itself.
  if (InputField* f = focused_.get(); f && (!target || target != &f->gameObject()))
    f->DeactivateInputField();
  // Stored even when null: the pointer then counts as held over nothing, and its drags and release
  // reach no one.
  p.pressed.Reset(target);
  if (target) SendPointerEvent(*target, PointerEventKind::Down, {pos, {0, 0}, target, id});
}

void UISystem::PointerUp(float x, float y, int id) {
  const Vec2 pos(x, y);
  PointerState& p = pointers_[id];
  p.held = false;
  p.last = pos;
  GameObject* pressed = p.pressed.get();
  // Cleared before any handler runs, so a handler that asks for pressedObject during the release
  // gets null.
  p.pressed.Reset();
  if (!pressed) return;
  // Where the release lands is decided before the release is handled.
  GameObject* under = HandlerAt(pos);
  const PointerEventData e{pos, {0, 0}, pressed, id};
  SendPointerEvent(*pressed, PointerEventKind::Up, e);
  // Both sides are handler objects, not graphics: pressing a button's label and releasing on its
  // background still clicks, while releasing outside the button sends only the Up.
  if (under == pressed) SendPointerEvent(*pressed, PointerEventKind::Click, e);
}

void UISystem::PointerMove(float x, float y, int id) {
  const Vec2 pos(x, y);
  PointerState& p = pointers_[id];
  const Vec2 delta = pos - p.last;
  // Updated even when nothing is held, so each delta is counted from the latest position: moves to
  // 100, 103 and 110 give 3 and 7.
  p.last = pos;
  if (!p.held || delta == Vec2(0, 0)) return;
  if (GameObject* pressed = p.pressed.get())
    SendPointerEvent(*pressed, PointerEventKind::Drag, {pos, delta, pressed, id});
}

void UISystem::PollInput() {
  if (!engine_) return;
  InputSystem* in = engine_->FindSystem<InputSystem>();
  if (!in) return;
  for (const PointerSample& s : in->pointerSamples()) {
    // Read anew for each sample, so a press and release within one frame both come through. An
    // unknown id starts as not held.
    const bool held = pointers_[s.id].held;
    if (s.down && !held)
      PointerDown(s.position.x, s.position.y, s.id);
    else if (!s.down && held)
      PointerUp(s.position.x, s.position.y, s.id);
    else
      PointerMove(s.position.x, s.position.y, s.id);
  }
  // The mouse may move without a button change.
  const Vec2 now = in->mousePosition();
  if (const PointerState& p = pointers_[0]; p.held && now != p.last) PointerMove(now.x, now.y);
  // After the pointer events, so text typed in the same frame goes to whichever field has focus
  // once they are handled.
  RouteText(*in);
}

void UISystem::RouteText(const InputSystem& in) {
  InputField* f = focused_.get();
  if (!f) return;
  if (!f->isActiveAndEnabled()) {
    // Focus is simply dropped here; DeactivateInputField isn't called on an inactive field.
    focused_.Reset();
    return;
  }
  if (!in.inputString().empty()) f->Append(in.inputString());
  if (in.GetKeyDown("backspace")) f->Backspace();
  if (in.GetKeyDown("return") || in.GetKeyDown("enter") || in.GetKeyDown("kp_enter"))
    f->DeactivateInputField();
}

void UISystem::SetFocus(InputField* field) {
  InputField* old = focused_.get();
  // Replaced before the old field is deactivated, so code run by that call already sees the new
  // focus. A null field clears it.
  focused_.Reset(field);
  if (old && old != field) old->DeactivateInputField();
}

void UISystem::SceneUnloading() {
  // The held flags stay, so a finger still down is matched with its later release, which finds no
  // pressed object and sends nothing.
  for (auto& [id, p] : pointers_) p.pressed.Reset();
  focused_.Reset();
}

// Skips Raycast, so a covered or off-screen object can be clicked too, and leaves the stored
// pointer states alone.
std::string UISystem::Click(GameObject& obj) {
  const std::string path = "'" + obj.path() + "'";
  if (!obj.activeInHierarchy()) return path + " is inactive";
  if (Button* b = obj.GetComponent<Button>()) {
    if (!b->enabled()) return "the Button of " + path + " is disabled";
    // Needs its own test: a button that isn't interactable still counts as a handler and would
    // swallow the click silently.
    if (!b->interactable) return path + " is not interactable";
  }
  if (!HasHandler(obj)) return path + " has no Button or other pointer handler";
  // Handlers may use the position, as Slider does to set its value, so the real centre is mapped
  // to the screen.
  const Vec2 centre = [&] {
    const UiLayout l = ComputeUiLayout(obj);
    const Vec2 c = l.ToCanvas(l.rect.center());
    return l.canvas ? l.canvas->CanvasToScreen(c) : c;
  }();
  const PointerEventData e{centre, {0, 0}, &obj, 0};
  SendPointerEvent(obj, PointerEventKind::Down, e);
  SendPointerEvent(obj, PointerEventKind::Up, e);
  SendPointerEvent(obj, PointerEventKind::Click, e);
  return {};
}

}  // namespace eng
