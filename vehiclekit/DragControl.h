#pragma once
// vkit::DragControl: an on-screen area the player drags on (to look around, for example).
// `pressed` is true from a pointer press on the area until its release; the drag delta of
// the current frame is kept for whoever reads it.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"

namespace vkit {

class DragControl : public eng::Behaviour, public eng::PointerHandler {
 public:
  bool pressed() const { return pressed_; }
  // Pointer movement since the last frame while pressed, in screen pixels.
  eng::Vec2 dragDelta() const { return delta_; }

  void OnPointerDown(const eng::PointerEventData&) override;
  void OnPointerUp(const eng::PointerEventData&) override;
  void OnPointerDrag(const eng::PointerEventData& e) override;
  void LateUpdate() override { delta_ = {0, 0}; }
  void OnDisable() override;

 private:
  bool pressed_ = false;
  eng::Vec2 delta_{0, 0};
};

}  // namespace vkit
