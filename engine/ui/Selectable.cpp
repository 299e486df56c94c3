#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/data/Reflect.h"

namespace eng {

void Selectable::ReflectSelectable(data::Visitor& v) {
  SKY_FIELD(v, interactable);
  SKY_FIELD(v, normalColor);
  SKY_FIELD(v, pressedColor);
  SKY_FIELD(v, disabledColor);
}

Color Selectable::tint() const {
  // Tested before the press, so a widget switched off while held shows the disabled color.
  if (!interactable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

void Selectable::OnPointerDown(const PointerEventData&) {
  // Decided once, at the moment of the press.
  pressed_ = IsInteractable();
}
void Selectable::OnPointerUp(const PointerEventData&) {
  pressed_ = false;
}

void Button::Reflect(data::Visitor& v) {
  ReflectSelectable(v);
  SKY_FIELD(v, onClick);
}

bool Button::Press() {
  if (!IsInteractable()) return false;
  data::InvokeAll(onClick);
  listeners_.Invoke();
  return true;
}

}  // namespace eng
