#include "vehiclekit/EngineSound.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "vehiclekit/CarController.h"

namespace vkit {

float EngineSound::PitchFor(float engineSpeed) const {
  // With the defaults, 0.5 gives 1 + 2.2 * 0.5 = 2.1.
  return idlePitch + (maxPitch - idlePitch) * std::clamp(engineSpeed, 0.0f, 1.0f);
}

void EngineSound::Update() {
  auto* car = gameObject().GetComponentInParent<CarController>();
  if (!car) return;
  // Searched again while the reference is empty, so a source added later is still found.
  if (!source) source.Reset(gameObject().GetComponentInChildren<eng::AudioSource>());
  if (eng::AudioSource* s = source.get()) s->pitch = PitchFor(car->engineSpeed());
}

void EngineSound::Reflect(eng::data::Visitor& v) {
  SKY_FIELD(v, idlePitch, {0.1, 4});
  SKY_FIELD(v, maxPitch, {0.1, 4});
  SKY_FIELD(v, source);
}

}  // namespace vkit
