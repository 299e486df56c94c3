#include "game/vehicle/RearWheelDrive.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "engine/input/Input.h"
#include "engine/physics/WheelCollider.h"

namespace game {

void RearWheelDrive::Reflect(eng::data::Visitor& v) {
  SKY_FIELD(v, maxAngle);
  SKY_FIELD(v, maxTorque);
  SKY_FIELD(v, wheelShape);
}

void RearWheelDrive::Start() {
  wheels->clear();
  for (eng::WheelCollider* w : gameObject().GetComponentsInChildren<eng::WheelCollider>()) {
    wheels->emplace_back(w);
    // The visible wheel is the wheel's first child; a wheel without one gets the template.
    if (const eng::GameObject* shape = wheelShape.get();
        shape != nullptr && w->transform().childCount() == 0)
      if (eng::Engine* engine = gameObject().engine()) engine->Instantiate(*shape, &w->transform());
  }
}

void RearWheelDrive::Update() {
  // The axes scale the limits: with the defaults, 0.5 horizontal steers 15 degrees and -1 vertical
  // gives a torque of -300.
  const float angle = maxAngle * eng::Input::GetAxis("Horizontal");
  const float torque = maxTorque * eng::Input::GetAxis("Vertical");
  for (const eng::Ref<eng::WheelCollider>& ref : *wheels) {
    eng::WheelCollider* w = ref.get();
    // A wheel may have been destroyed since Start.
    if (w == nullptr) continue;
    // A wheel at exactly z = 0 neither steers nor drives.
    const float z = w->transform().localPosition().z;
    if (z > 0.0f) w->settings.steerAngle = angle;
    if (z < 0.0f) w->settings.motorTorque = torque;
    if (wheelShape) {
      // Child 0 is moved, so the visible wheel must stay the first child.
      eng::Transform* shown = w->transform().GetChild(0);
      if (shown == nullptr) continue;
      eng::Vec3 p;
      eng::Quat q;
      w->GetWorldPose(p, q);
      shown->SetPositionAndRotation(p, q);
    }
  }
}

}  // namespace game
