#pragma once
// 2D drawing for the interface and overlays, in screen pixels with y down: coloured and
// sprite quads (nine-slice borders, horizontal / vertical / radial fill) and text with
// alignment, wrap and outline. Triangles are batched per texture in drawing order and
// handed to the renderer by Flush().

#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Font.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/SpriteAtlas.h"

namespace eng {

class RenderSystem;

enum class FillKind { None, Horizontal, Vertical, Radial360 };

struct FillDef {
  FillKind kind = FillKind::None;
  float amount = 1.0f;
  int origin =
      0;  // horizontal: 0 left; vertical: 0 bottom; radial: 0 bottom, 1 right, 2 top, 3 left
  bool clockwise = true;
};

class UiPainter {
 public:
  explicit UiPainter(RenderSystem& system);
  ~UiPainter();

  void Begin(int width, int height);
  // An affine map applied to everything drawn from here on (rotated or scaled widgets):
  // from the coordinates given to the calls below to screen pixels. Identity by default.
  void SetTransform(const glm::mat3& toScreen);
  void ResetTransform();
  int width() const { return width_; }
  int height() const { return height_; }

  void Rect(Vec2 min, Vec2 max, Vec4 colour);
  // A vertical gradient through `colours` (top to bottom, evenly spaced), blended per pixel
  // and dithered.
  void Gradient(Vec2 min, Vec2 max, const std::vector<Vec4>& colours);
  // A named sprite of the atlas, else a picture handed in by ProvidePicture, else the
  // picture content/<name>.png (icons shipped as files); a name that is none of these
  // draws a plain rectangle.
  void Sprite(const std::string& name, Vec2 min, Vec2 max, Vec4 colour, const FillDef& fill = {});
  void Text(std::string_view text, float size, Vec2 min, Vec2 max, TextAlign align, bool wrap,
            Vec4 colour, Vec4 outline = Vec4(0), float outlinePixels = 0.0f,
            float lineSpacing = 1.0f, bool bold = false);
  float MeasureText(std::string_view text, float size, bool bold = false);
  // Hands every batch to the renderer (no-op without one).
  void Flush();

  // A picture the program drew (level thumbnails), drawn wherever a sprite of this name is
  // asked for, by every painter. A later call under the same name replaces it; the one it
  // replaces is kept, since renderers key their textures by the picture's address.
  static void ProvidePicture(const std::string& name, std::shared_ptr<const Bitmap> picture);
  static std::shared_ptr<const Bitmap> ProvidedPicture(const std::string& name);

  // Starts loading the fonts and sprites on worker threads (optional; else on first use).
  void Preload();
  Font& font(bool bold = false);
  SpriteAtlas& sprites();
  // The vertices queued since Begin (tests read them headless).
  size_t vertexCount() const;
  std::vector<UiVertex> vertices() const;

 private:
  struct Batch {
    TextureHandle texture;
    int kind;  // 0 sprites / plain, 1 regular text, 2 bold text
    std::vector<UiVertex> vertices;
    const Bitmap* picture = nullptr;  // kind 0 from a picture file instead of the atlas
  };
  std::vector<UiVertex>& BatchFor(int kind, const Bitmap* picture = nullptr);
  // The picture content/<name>.png, loaded once; null when there is none.
  const Bitmap* Picture(const std::string& name);
  TextureHandle SpriteTexture();
  TextureHandle FontTexture(Font& font);
  void Triangle(std::vector<UiVertex>& out, const UiVertex& a, const UiVertex& b,
                const UiVertex& c);

  RenderSystem& system_;
  int width_ = 0, height_ = 0;
  glm::mat3 transform_{1.0f};
  bool transformed_ = false;
  std::vector<Batch> batches_;
  std::unordered_map<std::string, std::unique_ptr<Bitmap>> pictures_;
  std::unique_ptr<Font> regular_, bold_;
  std::unique_ptr<SpriteAtlas> atlas_;
  std::future<std::unique_ptr<Font>> regularJob_, boldJob_;
  std::future<std::unique_ptr<SpriteAtlas>> atlasJob_;
  std::string regularError_, boldError_, atlasError_;
};

}  // namespace eng
