#include "game/vehicle/CamRotation.h"

#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "engine/input/Input.h"
#include "vehiclekit/DragControl.h"
#include "vehiclekit/FollowCamera.h"

namespace game {

void CamRotation::Reflect(eng::data::Visitor& v) {
  SKY_FIELD(v, cC_Camera);
  SKY_FIELD(v, speed);
}

void CamRotation::Start() {
  mobileUIDrag.Reset(gameObject().GetComponent<vkit::DragControl>());
}

void CamRotation::Update() {
  vkit::DragControl* drag = mobileUIDrag.get();
  vkit::FollowCamera* cam = cC_Camera.get();
  if (drag == nullptr || cam == nullptr || drag->pressed()) return;
  // A finger anywhere on the screen holds the orbit.
  if (eng::Input::GetMouseButton(0) || eng::Input::touchCount() > 0) return;
  cam->AdvanceOrbit(speed);
}

}  // namespace game
