#pragma once
// WheelManager: keeps a visible wheel model on the pose of the wheel collider on its object.

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Ref.h"

namespace eng {
class GameObject;
class WheelCollider;
namespace data {
class Visitor;
}
}  // namespace eng

namespace game {

class WheelManager : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> wheelModel;

  // The wheel collider on this object, looked up on first use and kept while it exists.
  eng::WheelCollider* wheelCollider();

  void Update() override;
  void Reflect(eng::data::Visitor& v);

 private:
  // A copy looks its own wheel up again.
  eng::Fresh<eng::Ref<eng::WheelCollider>> _wheelCollider;
};

}  // namespace game
