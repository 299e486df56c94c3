#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace eng {

namespace {

glm::mat3 Translate2(Vec2 t) {
  glm::mat3 m(1.0f);
  // glm matrices are stored by column, so the offset fills the third one; it takes effect on
  // points whose third component is 1.
  m[2] = glm::vec3(t, 1);
  return m;
}

// The 2D part of a widget's local rotation and scale as an orthographic view sees it:
// a spin about x or y flattens the widget, as it looks on screen.
glm::mat3 RotateScale2(const Transform& t) {
  // Only x and y of the rotated axes are kept: a turn of 60 degrees about y leaves cos 60 = 0.5 in
  // the first column, so the widget shows at half width.
  const Mat4 rs = glm::mat4_cast(t.localRotation());
  const Vec3 s = t.localScale();
  glm::mat3 m(1.0f);
  m[0] = glm::vec3(Vec2(rs[0]) * s.x, 0);
  m[1] = glm::vec3(Vec2(rs[1]) * s.y, 0);
  return m;
}

Vec2 ScreenOf(const GameObject& go) {
  if (Engine* e = go.engine())
    if (auto* ui = e->FindSystem<UISystem>()) return ui->screenSize();
  return {Canvas::kReferenceWidth, Canvas::kReferenceHeight};
}

// The screen is tall: at least the reference's shape turned upright (1% spare for rounding).
bool Tall(const Canvas* canvas, Vec2 screen) {
  const Vec2 ref = canvas ? glm::max(canvas->referenceResolution, Vec2(1, 1))
                          : Vec2(Canvas::kReferenceWidth, Canvas::kReferenceHeight);
  const float wide = std::max(ref.x, ref.y), narrow = std::min(ref.x, ref.y);
  return screen.y * narrow >= 0.99f * screen.x * wide;
}

// The values in force on this screen: the upright ones where given and the screen is tall.
struct Placement {
  Vec2 position, sizeDelta;
  float floor;
};

Placement PlacementOf(const RectTransform& rt, const Canvas* canvas, Vec2 screen) {
  Placement p{rt.anchoredPosition, rt.sizeDelta, rt.minShortSideScale};
  const RectTransform::Upright& u = rt.upright;
  const bool given =
      !std::isnan(u.anchoredPosition.x) || !std::isnan(u.sizeDelta.x) || u.minShortSideScale >= 0;
  if (!given || !Tall(canvas, screen)) return p;
  if (!std::isnan(u.anchoredPosition.x)) p.position = u.anchoredPosition;
  if (!std::isnan(u.sizeDelta.x)) p.sizeDelta = u.sizeDelta;
  if (u.minShortSideScale >= 0) p.floor = u.minShortSideScale;
  return p;
}

float Growth(float floor, const Canvas* canvas, Vec2 screen) {
  if (floor <= 0 || !canvas || canvas->renderMode != RenderMode::ScreenSpaceOverlay) return 1.0f;
  const Vec2 ref = glm::max(canvas->referenceResolution, Vec2(1, 1));
  // A landscape screen keeps the layout as drawn, however narrow for its height (4:3, 16:10,
  // square): a wide layout's rows fill its width and would not hold grown widgets, and a
  // screen that wide has room enough for the controls at the canvas's own scale.
  if (screen.x >= screen.y) return 1.0f;
  const float shortRef = std::min(ref.x, ref.y), shortScreen = std::min(screen.x, screen.y);
  const float scale = canvas->scaleFactor();
  if (shortScreen <= 0 || scale <= 0) return 1.0f;
  const float grow = floor * (shortScreen / shortRef) / scale;
  // Only ever grows: a floor at or under the canvas's own scale leaves the layout as it was.
  return grow > 1.0f ? grow : 1.0f;
}

void Place(const GameObject& go, UiLayout& layout) {
  Vec2 anchorMin{0, 0}, anchorMax{1, 1}, pivot{0.5f, 0.5f}, position{0, 0}, sizeDelta{0, 0};
  float grow = 1.0f;
  if (auto* rt = go.GetComponent<RectTransform>()) {
    anchorMin = rt->anchorMin;
    anchorMax = rt->anchorMax;
    pivot = rt->pivot;
    const Vec2 screen = ScreenOf(go);
    const Placement p = PlacementOf(*rt, layout.canvas, screen);
    position = p.position;
    sizeDelta = p.sizeDelta;
    grow = Growth(p.floor, layout.canvas, screen);
  }
  const Rect& parent = layout.rect;
  const Vec2 amin = parent.min() + anchorMin * parent.size();
  const Vec2 amax = parent.min() + anchorMax * parent.size();
  if (grow == 1.0f) {
    const Vec2 size = (amax - amin) + sizeDelta;
    Vec2 pivotPos = amin + (amax - amin) * pivot + position;
    pivotPos += Vec2(go.transform().localPosition());
    layout.toCanvas = layout.toCanvas * Translate2(pivotPos) * RotateScale2(go.transform());
    layout.rect = Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    return;
  }
  // Grown: the anchors' span stays in the parent's units, the widget's own size and offset
  // are scaled, and its local space is scaled so children and text grow with it.
  const Vec2 span = (amax - amin) / grow;
  const Vec2 size = span + sizeDelta;
  Vec2 pivotPos = amin + (amax - amin) * pivot + position * grow;
  pivotPos += Vec2(go.transform().localPosition());
  glm::mat3 scale(1.0f);
  scale[0][0] = scale[1][1] = grow;
  layout.toCanvas = layout.toCanvas * Translate2(pivotPos) * scale * RotateScale2(go.transform());
  layout.rect = Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

}  // namespace

Vec2 UiLayout::ToCanvas(Vec2 local) const {
  return Vec2(toCanvas * glm::vec3(local, 1));
}

// Needs an invertible matrix; ContainsCanvasPoint tests for that before it calls here.
Vec2 UiLayout::ToLocal(Vec2 p) const {
  return Vec2(glm::inverse(toCanvas) * glm::vec3(p, 1));
}

bool UiLayout::ContainsCanvasPoint(Vec2 p) const {
  // The factor by which the matrix scales area; a zero scale on either axis makes it 0, whatever
  // the translation.
  const float det = toCanvas[0][0] * toCanvas[1][1] - toCanvas[0][1] * toCanvas[1][0];
  if (std::fabs(det) < 1e-8f) return false;
  return rect.Contains(ToLocal(p));
}

std::array<Vec2, 4> UiLayout::CanvasCorners() const {
  return {ToCanvas(rect.min()), ToCanvas({rect.x, rect.y + rect.height}), ToCanvas(rect.max()),
          ToCanvas({rect.x + rect.width, rect.y})};
}

// The upright box around the corners, so a turned widget gets a larger one: a 100x100 square at 45
// degrees gives about 141x141.
Rect UiLayout::CanvasBounds() const {
  auto c = CanvasCorners();
  Vec2 lo = c[0], hi = c[0];
  for (auto& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Canvas* FindRootCanvas(const GameObject& obj) {
  Canvas* found = nullptr;
  // Doesn't stop at the first canvas: later finds overwrite earlier ones, so the outermost wins.
  for (const Transform* t = &obj.transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
  return found;
}

UiLayout ComputeUiLayout(const GameObject& obj) {
  std::vector<const GameObject*> chain;  // obj first, its top ancestor last
  for (const Transform* t = &obj.transform(); t; t = t->parent()) chain.push_back(&t->gameObject());

  UiLayout layout;
  std::size_t start = chain.size();  // index of the first object to place
  // Searches from the top ancestor down, so it settles on the same canvas as FindRootCanvas.
  // Objects above that canvas take no part in the layout.
  for (std::size_t i = chain.size(); i-- > 0;) {
    if (auto* c = chain[i]->GetComponent<Canvas>()) {
      layout.canvas = c;
      start = i;
      break;
    }
  }
  if (layout.canvas) {
    const Vec2 size = layout.canvas->size();
    if (layout.canvas->renderMode == RenderMode::WorldSpace) {
      // A world-space canvas has its origin at its pivot, an overlay canvas at its bottom-left
      // corner. Either way the canvas itself is not passed to Place, so its own Transform stays
      // out of toCanvas.
      Vec2 pivot{0.5f, 0.5f};
      if (auto* rt = chain[start]->GetComponent<RectTransform>()) pivot = rt->pivot;
      layout.rect = Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    } else {
      layout.rect = Rect{0, 0, size.x, size.y};
    }
  } else {
    // No canvas: lay out against the screen as if under an overlay canvas.
    const Vec2 screen = ScreenOf(obj);
    layout.rect = Rect{0, 0, screen.x, screen.y};
    // The chain holds at least `obj`, so this index is valid. The top ancestor is placed here and
    // the loop below goes on with the object under it.
    Place(*chain[--start], layout);
  }
  while (start-- > 0) Place(*chain[start], layout);
  return layout;
}

void RectTransform::Reflect(data::Visitor& v) {
  SKY_FIELD(v, anchorMin);
  SKY_FIELD(v, anchorMax);
  SKY_FIELD(v, pivot);
  SKY_FIELD(v, anchoredPosition);
  SKY_FIELD(v, sizeDelta);
  SKY_FIELD(v, minShortSideScale, {0, 4});
  SKY_FIELD(v, upright);
}

void RectTransform::Upright::Reflect(data::Visitor& v) {
  SKY_FIELD(v, anchoredPosition);
  SKY_FIELD(v, sizeDelta);
  SKY_FIELD(v, minShortSideScale, {0, 4});
}

float RectTransform::FloorGrowth() const {
  const Canvas* canvas = FindRootCanvas(gameObject());
  const Vec2 screen = ScreenOf(gameObject());
  return Growth(PlacementOf(*this, canvas, screen).floor, canvas, screen);
}

Rect RectTransform::rect() const {
  return layout().rect;
}

Rect RectTransform::screenBounds() const {
  const UiLayout l = layout();
  const Rect r = l.CanvasBounds();
  // Without a canvas the layout was made against the screen, so its units are already pixels.
  const float k = l.canvas ? l.canvas->scaleFactor() : 1.0f;
  return Rect{r.x * k, r.y * k, r.width * k, r.height * k};
}

void RectTransform::Set(Vec2 anchor, Vec2 pivotFraction, Vec2 position, Vec2 size) {
  anchorMin = anchorMax = anchor;
  pivot = pivotFraction;
  anchoredPosition = position;
  sizeDelta = size;
}

void RectTransform::Stretch(float inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {-2 * inset, -2 * inset};
}

}  // namespace eng
