#pragma once
// Interface layout. A widget's RectTransform places its rectangle inside its parent's
// rectangle by anchors, pivot, anchored position and size delta; the root rectangle is
// the canvas. Drawing is the renderer's: it reads the rectangles and matrices here.
//
// Coordinates are canvas units (reference pixels for a 1280x720 screen), origin at the
// bottom left of the canvas, +x right, +y up, like the engine's axes. Anchors and pivot
// are fractions of the parent's / own rectangle with (0, 0) at the bottom left.
//
// The object's Transform adds to the layout: its local position (x, y) is an offset in
// canvas units from the laid-out pivot, its local rotation and scale turn and scale the
// widget about its pivot. So tweens that move, rotate or scale a widget work on widgets.
// An object without a RectTransform under a canvas fills its parent's rectangle.

#include <array>
#include <cmath>
#include <glm/mat3x3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

namespace data {
class Visitor;
}
class Canvas;
class GameObject;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: the bottom-left corner
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 size() const { return {width, height}; }
  bool Contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Where a widget ends up: its rectangle in its own pivot space (the pivot is the origin)
// and the matrix from that space to canvas units.
struct UiLayout {
  Rect rect;
  glm::mat3 toCanvas{1.0f};
  Canvas* canvas = nullptr;  // the root canvas, null when there is none

  Vec2 ToCanvas(Vec2 local) const;
  // Null-free: a degenerate matrix (a widget scaled to zero) maps nothing inside.
  bool ContainsCanvasPoint(Vec2 p) const;
  Vec2 ToLocal(Vec2 canvasPoint) const;
  // Bottom-left, top-left, top-right, bottom-right in canvas units.
  std::array<Vec2, 4> CanvasCorners() const;
  Rect CanvasBounds() const;
};

// The layout of any object under a canvas, with or without a RectTransform.
UiLayout ComputeUiLayout(const GameObject& obj);
// The outermost canvas above or at `obj`; null when there is none.
Canvas* FindRootCanvas(const GameObject& obj);

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};  // pivot from the anchors' reference point
  Vec2 sizeDelta{100, 100};     // size beyond the anchors' span (the size when they meet)
  // A floor on the widget's on-screen scale, as a fraction of the screen's short side over
  // the reference's (720): 0 is off, 1 keeps the size it has on a 1280x720 screen relative
  // to the short side. On screens taller than wide an overlay canvas shrinks to fit the
  // width, which would leave thumb-sized controls too small to press; with a floor the
  // widget (its size, its offset from its anchors and its children) grows about its pivot
  // instead. Landscape screens, 4:3 and square ones included, are unchanged: the layout's
  // rows would not hold grown widgets.
  float minShortSideScale = 0;
  // A layout of its own for tall screens: on a screen at least as tall for its width as
  // the reference is wide for its height (a phone held upright), each value given here
  // takes the place of its wide-screen one; one not given (NaN, or a negative floor) keeps
  // it. A grid of five columns can so become one of three that fills an upright phone.
  struct Upright {
    Vec2 anchoredPosition{NAN, NAN};
    Vec2 sizeDelta{NAN, NAN};
    float minShortSideScale = -1;
    void Reflect(data::Visitor& v);
  } upright;

  void Reflect(data::Visitor& v);

  // Own rectangle in pivot space (before the Transform's scale and rotation).
  Rect rect() const;
  // The factor minShortSideScale grows the widget by on this screen (1 when it does not).
  float FloorGrowth() const;
  UiLayout layout() const { return ComputeUiLayout(gameObject()); }
  std::array<Vec2, 4> canvasCorners() const { return layout().CanvasCorners(); }
  Rect canvasBounds() const { return layout().CanvasBounds(); }
  // canvasBounds in screen pixels (origin bottom left) for an overlay canvas.
  Rect screenBounds() const;
  Canvas* rootCanvas() const { return FindRootCanvas(gameObject()); }

  // Sets anchors, pivot, position and size together (anchors meeting at one point).
  void Set(Vec2 anchor, Vec2 pivotFraction, Vec2 position, Vec2 size);
  // Fills the parent, inset by `inset` on every side.
  void Stretch(float inset = 0);
};

}  // namespace eng
