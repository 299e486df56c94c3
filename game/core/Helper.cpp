#include "game/core/Helper.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderComponents.h"

namespace game {

void Helper::SetTextures(eng::GameObject& refObject, eng::Texture* refTextures) {
  // The engine has one renderer kind (no separate skinned renderer), so one pass covers
  // both lists. Inactive parts are repainted too, so a part shown later matches.
  for (eng::MeshRenderer* renderer : refObject.GetComponentsInChildren<eng::MeshRenderer>(true)) {
    // Only a renderer with a body material gets its own copies.
    bool hasBody = false;
    for (const auto& m : renderer->sharedMaterials)
      hasBody = hasBody || (m && m->name.find("_Body") != std::string::npos);
    if (!hasBody) continue;
    for (eng::Material* material : renderer->materials())
      if (material->name.find("_Body") != std::string::npos)
        material->SetTexture("_MainTex", refTextures);
  }
}

}  // namespace game
