#pragma once
// Pointer events for widgets. Any component may take them by also deriving from
// PointerHandler (the on-screen pedals of the vehicle kit do):
//
//   class Pedal : public eng::Behaviour, public eng::PointerHandler {
//     void OnPointerDown(const eng::PointerEventData&) override { pressed = true; }
//     void OnPointerUp(const eng::PointerEventData&) override { pressed = false; }
//   };
//
// UISystem sends a press to the handlers on the object under the pointer (or its nearest
// ancestor that has one), the release to the same object wherever the pointer is, and a
// click when the release is over that same object. Behaviours get events only while
// active and enabled.

#include "engine/core/Math.h"

namespace eng {

class GameObject;

struct PointerEventData {
  Vec2 position{0, 0};            // screen pixels, origin bottom left, +y up
  Vec2 delta{0, 0};               // since the previous event of this press
  GameObject* pressed = nullptr;  // the object that took the press
  int pointerId = 0;              // 0 the primary pointer, 1 and up further fingers
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  // The pointer moved while pressed (sent to the object that took the press).
  virtual void OnPointerDrag(const PointerEventData&) {}
};

}  // namespace eng
