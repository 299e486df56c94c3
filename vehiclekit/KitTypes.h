#pragma once
// Registers the kit's component types with eng::data: CarController, FollowCamera, Pedal
// (with the enum PedalKind) and DragControl. Call once at start-up, after
// eng::RegisterPhysicsTypes(); calling again is harmless.

namespace vkit {
void RegisterTypes();
}
