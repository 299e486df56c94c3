#include "engine/ui/EventTrigger.h"

#include "engine/data/Reflect.h"

namespace eng {

void EventTrigger::Reflect(data::Visitor& v) {
  SKY_FIELD(v, pointerDown);
  SKY_FIELD(v, pointerUp);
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
