#pragma once
// The debug view of the physics world: collider outlines (solid pieces orange, triggers
// green) drawn by the renderer while the toggle is on. F3 toggles it; so does
// --debug-draw at start-up.

namespace eng {
class Engine;
}

namespace app {

void InstallColliderDebugDraw(eng::Engine& engine, bool startOn);

}  // namespace app
