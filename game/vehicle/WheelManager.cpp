/*
 * Moves the linked wheel model to the collider's world pose at each Update, doing nothing when
 * either one is missing.
 */
#include "game/vehicle/WheelManager.h"

#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "engine/physics/WheelCollider.h"

namespace game {

void WheelManager::Reflect(eng::data::Visitor& v) {
  v.Field("wheelModel", wheelModel);
}

eng::WheelCollider* WheelManager::wheelCollider() {
  // An empty reference starts a new search, so a collider that was missing is looked for again.
  if (!*_wheelCollider) _wheelCollider->Reset(gameObject().GetComponent<eng::WheelCollider>());
  return _wheelCollider->get();
}

void WheelManager::Update() {
  eng::GameObject* model = wheelModel.get();
  if (model == nullptr) return;
  eng::WheelCollider* wheel = wheelCollider();
  if (wheel == nullptr) return;
  eng::Vec3 p;
  eng::Quat q;
  wheel->GetWorldPose(p, q);
  model->transform().SetPositionAndRotation(p, q);
}

}  // namespace game
