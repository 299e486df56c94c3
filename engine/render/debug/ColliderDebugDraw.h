#pragma once
// Debug drawing of colliders, triggers and wheels as lines (the render system's debug
// toggle; F3 in the windowed game). Solid colliders green, triggers yellow, wheels cyan.

namespace eng {

class Engine;

void InstallColliderDebugDraw(Engine& engine);

}  // namespace eng
