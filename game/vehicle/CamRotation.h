#pragma once
// CamRotation: idles the kit's follow camera round the vehicle while nobody touches the
// screen; any press, drag or touch holds the orbit for that frame.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng::data {
class Visitor;
}
namespace vkit {
class FollowCamera;
class DragControl;
}  // namespace vkit

namespace game {

class CamRotation : public eng::Behaviour {
 public:
  eng::Ref<vkit::FollowCamera> cC_Camera;
  float speed = 5;
  eng::Ref<vkit::DragControl> mobileUIDrag;  // looked up on this object at start

  void Start() override;
  void Update() override;
  void Reflect(eng::data::Visitor& v);
};

}  // namespace game
