#pragma once
// vkit::EngineSound: the engine hum follows the car. Each frame it sets the pitch of the
// car's looping engine source from the controller's engine speed, so the hum rises as the
// car revs and falls back at idle.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class AudioSource;
namespace data {
class Visitor;
}
}  // namespace eng

namespace vkit {

class EngineSound : public eng::Behaviour {
 public:
  float idlePitch = 1.0f;
  float maxPitch = 3.2f;              // at full revs
  eng::Ref<eng::AudioSource> source;  // empty: the first source on the car

  void Update() override;
  void Reflect(eng::data::Visitor& v);
  // The pitch for an engine speed of 0 (idle) to 1 (full revs).
  float PitchFor(float engineSpeed) const;
};

}  // namespace vkit
