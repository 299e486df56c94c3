#pragma once
// Pressable widgets: a common base with the interactable flag and the press tint, and
// the Button. A button that is not interactable still takes the pointer (it blocks what
// lies below it) but does nothing; a disabled Button component takes nothing and lets the
// press go to the nearest ancestor that handles pointers.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/Binding.h"
#include "engine/ui/Listeners.h"
#include "engine/ui/PointerEvents.h"

namespace eng {

namespace data {
class Visitor;
}

class Selectable : public Behaviour, public PointerHandler {
 public:
  bool interactable = true;
  // Multiplied into the object's own graphic by the renderer.
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // interactable, enabled and active.
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  bool isPressed() const { return pressed_; }
  Color tint() const;

  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;
  void OnDisable() override { pressed_ = false; }

 protected:
  void ReflectSelectable(data::Visitor& v);

 private:
  bool pressed_ = false;
};

class Button : public Selectable {
 public:
  data::BindingList onClick;  // scene bindings, called before the runtime listeners

  void Reflect(data::Visitor& v);

  ListenerId AddListener(std::function<void()> f) { return listeners_.Add(std::move(f)); }
  void RemoveListener(ListenerId id) { listeners_.Remove(id); }
  void RemoveAllListeners() { listeners_.Clear(); }
  int listenerCount() const { return listeners_.size(); }

  // Calls the bindings and listeners when interactable; false (and nothing) otherwise.
  bool Press();
  void OnPointerClick(const PointerEventData&) override { Press(); }

 private:
  ListenerList<> listeners_;
};

}  // namespace eng
