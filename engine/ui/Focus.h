#pragma once
// Keyboard and gamepad focus for buttons. On canvases that carry KeyboardNavigation, the
// arrows (or WASD, or the left stick: the "Horizontal" and "Vertical" axes) move a visible
// focus between the buttons a press could reach, Return (gamepad A) presses the focused one,
// and Escape (gamepad B) presses the topmost reachable button marked FocusBack. A button is
// reachable when a pointer press at its centre would go to it, so buttons under a modal panel
// are skipped. The focus shows only once a key moves it and hides again on a pointer press.
// On phones the back key is left to the screens (FocusBack is not pressed there).

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class GameObject;
class Selectable;

// On a canvas object: its buttons take part in keyboard navigation.
class KeyboardNavigation : public Behaviour {};
// On a button: Escape presses it (the screen's back or close action).
class FocusBack : public Behaviour {};

class FocusSystem : public EngineSystem {
 public:
  static constexpr int kOrder = -80;  // after UISystem (-90)
  int order() const override { return kOrder; }
  void PollInput() override;
  void SceneUnloading() override;

  // The focused button or input field while the focus shows; null otherwise.
  Selectable* focused() const;
  bool visible() const { return visible_; }
  // Focus a button directly (tests and tools); shows the focus.
  void Focus(Selectable* button);
  // Direction (-1, 0 or 1 per axis, y up) to move in; true when a button took the focus.
  bool Move(Vec2 direction);
  // Presses the focused button (an input field starts its edit); false when none shows.
  bool PressFocused();
  // Presses the topmost reachable FocusBack button; false when there is none.
  bool Back();
  // The buttons and input fields the focus may go to now, in draw order.
  std::vector<Selectable*> Candidates() const;
  // Whether the back key presses FocusBack buttons (off on phones, by default).
  void SetBackKeyEnabled(bool on) { backKey_ = on; }

 private:
  Selectable* Default(const std::vector<Selectable*>& candidates) const;

  Ref<Selectable> focused_;
  bool visible_ = false;
  bool backKey_ = true;
  bool typing_ = false;
  Vec2 held_{0, 0};
  double repeatAt_ = 0;
};

}  // namespace eng
