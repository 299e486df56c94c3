#include "vehiclekit/Pedal.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"

namespace vkit {

// At the default rates a full press or release takes 1 / 8 = 0.125 s.
void Pedal::Advance(float dt) {
  if (pressed_)
    value_ = std::min(1.0f, value_ + riseRate * dt);
  else
    value_ = std::max(0.0f, value_ - fallRate * dt);
}

// Real time: the pedals answer the finger also while the game is slowed.
void Pedal::Update() {
  Advance(eng::Time::unscaledDeltaTime());
  ShowState();
}

void Pedal::ShowState() {
  eng::Image* image = gameObject().GetComponent<eng::Image>();
  Look& look = *look_;
  if (!look.taken) {
    look.taken = true;
    if (image) look.imageColor = image->color;
    look.scale = transform().localScale();
  }
  if (image) {
    const eng::Color& c = look.imageColor;
    image->color = pressed_ ? eng::Color{c.r * pressedColor.r, c.g * pressedColor.g,
                                         c.b * pressedColor.b, c.a * pressedColor.a}
                            : c;
  }
  const float k = 1.0f + (pressedScale - 1.0f) * value_;
  transform().SetLocalScale({look.scale.x * k, look.scale.y * k, look.scale.z});
}

void Pedal::OnDisable() {
  pressed_ = false;
  value_ = 0.0f;
  if (look_->taken) ShowState();
}

}  // namespace vkit
