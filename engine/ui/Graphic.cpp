/*
 * Lists the fields of the drawable widgets for a data visitor, each widget passing the shared
 * Graphic fields through ReflectGraphic first.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Reflect.h"

namespace eng {

void Graphic::ReflectGraphic(data::Visitor& v) {
  v.Field("color", color);
  v.Field("raycastTarget", raycastTarget);
}

void Image::Reflect(data::Visitor& v) {
  ReflectGraphic(v);
  v.Name("sprite", sprite, "sprite");
  v.Field("imageType", type);  // "type" names the component in scene files
  v.Field("fillMethod", fillMethod);
  v.Field("fillAmount", fillAmount_, {0, 1});
  v.Field("fillOrigin", fillOrigin, {0, 3});
  v.Field("fillClockwise", fillClockwise);
  v.Field("preserveAspect", preserveAspect);
  SetFillAmount(fillAmount_);  // a loaded value is held to the range too
}

void Gradient::Reflect(data::Visitor& v) {
  ReflectGraphic(v);
  v.Field("colors", colors);
}

void Image::SetFillAmount(float amount) {
  // NaN needs its own test because it compares false with both bounds and would pass through
  // clamp. So 1.3 becomes 1, -0.2 becomes 0 and NaN becomes 0.
  fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

void Text::Reflect(data::Visitor& v) {
  ReflectGraphic(v);
  v.Field("text", text);
  v.Field("font", font);
  v.Field("fontSize", fontSize, {1, 1000});
  v.Field("alignment", alignment);
  v.Field("lineSpacing", lineSpacing);
}

}  // namespace eng
