#include "vehiclekit/DragControl.h"

namespace vkit {

void DragControl::OnPointerDown(const eng::PointerEventData&) {
  pressed_ = true;
  delta_ = {0, 0};
}

void DragControl::OnPointerUp(const eng::PointerEventData&) {
  pressed_ = false;
}

void DragControl::OnPointerDrag(const eng::PointerEventData& e) {
  if (pressed_) delta_ += e.delta;
}

void DragControl::OnDisable() {
  pressed_ = false;
  delta_ = {0, 0};
}

}  // namespace vkit
