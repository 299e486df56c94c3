#pragma once
// eng::Canvas: the root of a tree of widgets. A screen-overlay canvas covers the screen
// and is laid out in reference pixels (1280x720), scaled to the real screen by its
// screenMatchMode (by default the whole reference area fits on any screen, from a wide
// phone held sideways to one held upright); a world-space canvas is a rectangle of its own
// RectTransform's size placed by its Transform, drawn in the scene and not reached by the pointer.
// Overlay canvases draw and take the pointer in sortOrder, higher on top; equal orders
// go by hierarchy order. A canvas inside another canvas is part of its parent's tree.

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

namespace data {
class Visitor;
}

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
// Expand: the reference area fits inside the screen (the smaller of the two scales);
// Shrink: it covers the screen (the larger); MatchWidthOrHeight: the blend below.
enum class ScreenMatchMode { Expand, Shrink, MatchWidthOrHeight };

class Canvas : public Behaviour {
 public:
  static constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortOrder = 0;
  Vec2 referenceResolution{kReferenceWidth, kReferenceHeight};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
  // MatchWidthOrHeight: 0 scales by width, 1 by height, between: a log-space blend.
  float matchWidthOrHeight = 0.5f;

  void Reflect(data::Visitor& v);
  void Awake() override;

  // Screen pixels per canvas unit (1 for world space).
  float scaleFactor() const;
  // The canvas in canvas units: the screen divided by the scale factor for an overlay,
  // the RectTransform's size for world space.
  Vec2 size() const;
  // Screen pixels (origin bottom left, +y up) to canvas units and back.
  Vec2 ScreenToCanvas(Vec2 screen) const { return screen / scaleFactor(); }
  Vec2 CanvasToScreen(Vec2 canvas) const { return canvas * scaleFactor(); }

  // Calls f on the canvas object and every active object below it in draw order
  // (parent before children, earlier siblings before later), with the depth below the
  // canvas. Inactive subtrees and subtrees destroyed this frame are skipped.
  void ForEachInDrawOrder(const std::function<void(GameObject&, int depth)>& f) const;
};

}  // namespace eng
