#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Reflect.h"

namespace eng {

void Graphic::ReflectGraphic(data::Visitor& v) {
  SKY_FIELD(v, color);
  SKY_FIELD(v, raycastTarget);
}

void Image::Reflect(data::Visitor& v) {
  ReflectGraphic(v);
  v.Name("sprite", sprite, "sprite");
  v.Field("imageType", type);  // "type" names the component in scene files
  SKY_FIELD(v, fillMethod);
  v.Field("fillAmount", fillAmount_, {0, 1});
  SKY_FIELD(v, fillOrigin, {0, 3});
  SKY_FIELD(v, fillClockwise);
  SKY_FIELD(v, preserveAspect);
  SetFillAmount(fillAmount_);  // a loaded value is held to the range too
}

void Gradient::Reflect(data::Visitor& v) {
  ReflectGraphic(v);
  SKY_FIELD(v, colors);
}

void Image::SetFillAmount(float amount) {
  // NaN needs its own test because it compares false with both bounds and would pass through
  // clamp. So 1.3 becomes 1, -0.2 becomes 0 and NaN becomes 0.
  fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

void Text::Reflect(data::Visitor& v) {
  ReflectGraphic(v);
  SKY_FIELD(v, text);
  SKY_FIELD(v, font);
  SKY_FIELD(v, fontSize, {1, 1000});
  SKY_FIELD(v, alignment);
  SKY_FIELD(v, lineSpacing);
}

}  // namespace eng
