#pragma once
// Drawable widgets: images and text labels. The renderer reads these fields; the
// pointer hits a graphic when raycastTarget is set and it is active and enabled.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

namespace data {
class Visitor;
}

class Graphic : public Behaviour {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

 protected:
  void ReflectGraphic(data::Visitor& v);
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  std::string sprite;                  // sprite name; empty draws a plain rectangle in `color`
  ImageType type = ImageType::Simple;  // "imageType" in scene files
  FillMethod fillMethod = FillMethod::Horizontal;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right,
  // 2 top, 3 left (where the sweep starts).
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  void Reflect(data::Visitor& v);

  // 0..1, the drawn part of a Filled image. Out-of-range and NaN values are clamped.
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);

 private:
  float fillAmount_ = 1;
};

// A vertical gradient filling the widget's rectangle: `colors` from the top edge to the
// bottom edge, evenly spaced, blended per pixel and dithered so that 8-bit screens show
// no bands. `color` tints it all. Skies and backdrops use it instead of stacked strips.
class Gradient : public Graphic {
 public:
  std::vector<Color> colors{Color{1, 1, 1, 1}, Color{0, 0, 0, 1}};

  void Reflect(data::Visitor& v);
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
 public:
  Text() { color = Color{0.196f, 0.196f, 0.196f, 1}; }

  std::string text;
  std::string font = "DejaVuSans";
  int fontSize = 24;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;

  void Reflect(data::Visitor& v);
};

}  // namespace eng
