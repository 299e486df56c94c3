/*
 * Passes pointer presses and releases on, first to the bindings from the scene, then to listeners
 * added at run time.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/data/Reflect.h"

namespace eng {

void EventTrigger::Reflect(data::Visitor& v) {
  v.Field("pointerDown", pointerDown);
  v.Field("pointerUp", pointerUp);
}

void EventTrigger::OnPointerDown(const PointerEventData&) {
  data::InvokeAll(pointerDown);
  down_.Invoke();
}

void EventTrigger::OnPointerUp(const PointerEventData&) {
  data::InvokeAll(pointerUp);
  up_.Invoke();
}

}  // namespace eng
