#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/internal/EventBindings.h"

namespace eng {

void Slider::Reflect(data::Visitor& v) {
  ReflectSelectable(v);
  SKY_FIELD(v, minValue);
  SKY_FIELD(v, maxValue);
  SKY_FIELD(v, wholeNumbers);
  v.Field("value", value_);
  SKY_FIELD(v, direction);
  SKY_FIELD(v, fillRect);
  SKY_FIELD(v, handleRect);
  SKY_FIELD(v, onValueChanged);
}

void Slider::Awake() {
  // Reflect exposes value_ directly, without Constrain, so a loaded value is brought into range
  // here.
  value_ = Constrain(value_);
  UpdateVisuals();
}

float Slider::Constrain(float v) const {
  // Sorted because the ends may be given in reverse and std::clamp needs low before high. It would
  // also let a NaN through, hence the test below.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  // Rounding can leave the range again: with 0 to 2.6, the value 2.6 rounds to 3 and the second
  // clamp brings it to 2.
  if (wholeNumbers) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
  return v;
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Constrain(v);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  // Read through value(), so the comparison uses the current range: with 5 stored and the maximum
  // lowered to 3, SetValue(4) goes from 3 to 3 and notifies no one.
  const float before = value();
  SetValueWithoutNotify(v);
  if (value_ == before) return;
  ui_internal::InvokeWithValue(onValueChanged, value_);
  listeners_.Invoke(value_);
}

float Slider::normalizedValue() const {
  if (minValue == maxValue) return 0;
  return (value() - minValue) / (maxValue - minValue);
}

void Slider::SetNormalizedValue(float n) {
  SetValue(minValue + (maxValue - minValue) * std::clamp(n, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const bool reverse =
      direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int axis =
      (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0
                                                                                               : 1;
  if (RectTransform* fill = fillRect.get()) {
    // Only the anchors along the sliding axis change. At n = 0.3 the fill spans 0 to 0.3, or 0.7
    // to 1 when reversed.
    fill->anchorMin[axis] = reverse ? 1 - n : 0;
    fill->anchorMax[axis] = reverse ? 1 : n;
  }
  if (RectTransform* handle = handleRect.get())
    handle->anchorMin[axis] = handle->anchorMax[axis] = reverse ? 1 - n : n;
}

void Slider::SetFromPointer(Vec2 screen) {
  if (!IsInteractable()) return;
  // Anchors are fractions of the parent's rectangle, so the pointer is measured against that same
  // rectangle to keep the handle under it.
  const GameObject* area = &gameObject();
  if (RectTransform* h = handleRect.get()) {
    if (Transform* p = h->transform().parent()) area = &p->gameObject();
  } else if (RectTransform* f = fillRect.get()) {
    if (Transform* p = f->transform().parent()) area = &p->gameObject();
  }
  const UiLayout layout = ComputeUiLayout(*area);
  const Vec2 canvasPoint = layout.canvas ? layout.canvas->ScreenToCanvas(screen) : screen;
  const Vec2 local = layout.ToLocal(canvasPoint);
  const int axis =
      (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0
                                                                                               : 1;
  const float extent = axis == 0 ? layout.rect.width : layout.rect.height;
  if (extent <= 0) return;
  // With x = -100 and width 200, a local 50 gives 150 / 200 = 0.75; right to left turns that into
  // 0.25.
  float n = (local[axis] - (axis == 0 ? layout.rect.x : layout.rect.y)) / extent;
  n = std::clamp(n, 0.0f, 1.0f);
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom)
    n = 1 - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  // The base goes first so that pressed_ is set before value listeners run.
  Selectable::OnPointerDown(e);
  SetFromPointer(e.position);
}

void Slider::OnPointerDrag(const PointerEventData& e) {
  SetFromPointer(e.position);
}

}  // namespace eng
