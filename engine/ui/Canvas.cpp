#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace eng {

void Canvas::Reflect(data::Visitor& v) {
  SKY_FIELD(v, renderMode);
  SKY_FIELD(v, sortOrder);
  SKY_FIELD(v, referenceResolution);
  SKY_FIELD(v, screenMatchMode);
  SKY_FIELD(v, matchWidthOrHeight, {0, 1});
}

// The systems are made here, at activation, rather than from inside a frame phase.
void Canvas::Awake() {
  if (Engine* e = gameObject().engine()) {
    e->System<InputSystem>();
    e->System<UISystem>();
  }
}

float Canvas::scaleFactor() const {
  if (renderMode == RenderMode::WorldSpace) return 1.0f;
  // Stands in when there is no engine or UISystem yet.
  Vec2 screen{kReferenceWidth, kReferenceHeight};
  if (Engine* e = gameObject().engine())
    if (auto* ui = e->FindSystem<UISystem>()) screen = ui->screenSize();
  // Keeps the divisions below away from zero. An empty screen gives 1 for the same reason, since
  // size() divides by the result.
  const Vec2 ref = glm::max(referenceResolution, Vec2(1, 1));
  if (screen.x <= 0 || screen.y <= 0) return 1.0f;
  const float byWidth = screen.x / ref.x, byHeight = screen.y / ref.y;
  if (screenMatchMode == ScreenMatchMode::Expand) return std::min(byWidth, byHeight);
  if (screenMatchMode == ScreenMatchMode::Shrink) return std::max(byWidth, byHeight);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Blending logarithms treats doubling and halving alike. A 2560x720 screen on a 1280x720
  // reference has scales 2 and 1, so a match of 0.5 gives 2^0.5, about 1.41; Expand would give 1
  // and Shrink 2.
  const float logW = std::log2(screen.x / ref.x), logH = std::log2(screen.y / ref.y);
  return std::exp2(logW + (logH - logW) * match);
}

Vec2 Canvas::size() const {
  if (renderMode == RenderMode::WorldSpace) {
    if (auto* rt = gameObject().GetComponent<RectTransform>()) return rt->sizeDelta;
    return referenceResolution;
  }
  Vec2 screen{kReferenceWidth, kReferenceHeight};
  if (Engine* e = gameObject().engine())
    if (auto* ui = e->FindSystem<UISystem>()) screen = ui->screenSize();
  return screen / scaleFactor();
}

namespace {
// Without an engine the active flag is not tested, so inactive objects are visited too; pending
// destruction still prunes the subtree.
void Walk(GameObject& go, int depth, const std::function<void(GameObject&, int)>& f) {
  // Inactive subtrees and ones destroyed this frame are neither drawn nor hit.
  if ((!go.activeInHierarchy() && go.engine()) || go.destroyPending()) return;
  f(go, depth);
  for (Transform* child : go.transform().children()) Walk(child->gameObject(), depth + 1, f);
}
}  // namespace

void Canvas::ForEachInDrawOrder(const std::function<void(GameObject&, int)>& f) const {
  Walk(gameObject(), 0, f);
}

}  // namespace eng
