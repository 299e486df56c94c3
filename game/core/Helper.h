#pragma once
// Shared game helpers.

namespace eng {
class GameObject;
class Texture;
}  // namespace eng

namespace game {

struct Helper {
  // Repaints a vehicle: every material whose name contains "_Body" (case-sensitive) on the
  // renderers of refObject and all its descendants gets refTextures as its "_MainTex".
  // Each renderer repaints its own copies, so other vehicles sharing the materials keep theirs.
  static void SetTextures(eng::GameObject& refObject, eng::Texture* refTextures);
};

}  // namespace game
