#pragma once
// vkit::Pedal: an on-screen gas or brake pedal. It is a widget behaviour driven by pointer
// events (press and release); its value eases toward 1 while pressed and back to 0 when
// released, so a tap gives a short push rather than a jolt. While held it shows it, as the
// buttons do: its image takes the pressed tint and sinks a little (with the value), and it
// comes back when released.

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"

namespace eng::data {
class Visitor;
}

namespace vkit {

enum class PedalKind { Gas, Brake };

class Pedal : public eng::Behaviour, public eng::PointerHandler {
 public:
  PedalKind kind = PedalKind::Gas;
  float riseRate = 8.0f;                            // per second toward 1 while pressed
  float fallRate = 8.0f;                            // per second toward 0 when released
  eng::Color pressedColor{0.65f, 0.65f, 0.65f, 1};  // multiplied into the image while held
  float pressedScale = 0.9f;                        // size at full value, 1 at rest

  bool pressed() const { return pressed_; }
  float value() const { return value_; }

  void Press() { pressed_ = true; }
  void Release() { pressed_ = false; }
  // Moves the value by `dt` seconds (Update does this with the frame's real time).
  void Advance(float dt);

  void OnPointerDown(const eng::PointerEventData&) override { Press(); }
  void OnPointerUp(const eng::PointerEventData&) override { Release(); }
  void Update() override;
  void OnDisable() override;
  void Reflect(eng::data::Visitor& v);

 private:
  // Tint and size for the current state; the image's own colour is taken on first use.
  void ShowState();
  bool pressed_ = false;
  float value_ = 0.0f;
  struct Look {
    bool taken = false;
    eng::Color imageColor;
    eng::Vec3 scale{1, 1, 1};
  };
  eng::Fresh<Look> look_;
};

}  // namespace vkit
