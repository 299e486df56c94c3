#include "engine/render/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/render/BitmapIo.h"
#include "engine/render/RenderSystem.h"

namespace eng {
namespace {

#ifdef __EMSCRIPTEN__
// No threads on the web: each load runs when it is first needed.
constexpr std::launch kLoadPolicy = std::launch::deferred;
#else
constexpr std::launch kLoadPolicy = std::launch::async;
#endif

constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

UiVertex V(Vec2 p, Vec2 uv, uint32_t colour, uint32_t outline = 0, float mode = 0,
           float width = 0) {
  return UiVertex{p, uv, colour, outline, mode, width};
}

// Clips the quad [mn, mx] with its uv box against [cmn, cmx]; false when nothing is left.
bool Clip(Vec2& mn, Vec2& mx, Vec4& uv, Vec2 cmn, Vec2 cmx) {
  const Vec2 nmn = glm::max(mn, cmn), nmx = glm::min(mx, cmx);
  if (nmn.x >= nmx.x || nmn.y >= nmx.y) return false;
  const Vec2 size = mx - mn;
  auto lerpU = [&](float x) {
    return uv.x + (uv.z - uv.x) * (size.x > 0 ? (x - mn.x) / size.x : 0);
  };
  auto lerpV = [&](float y) {
    return uv.y + (uv.w - uv.y) * (size.y > 0 ? (y - mn.y) / size.y : 0);
  };
  uv = Vec4(lerpU(nmn.x), lerpV(nmn.y), lerpU(nmx.x), lerpV(nmx.y));
  mn = nmn;
  mx = nmx;
  return true;
}

}  // namespace

UiPainter::UiPainter(RenderSystem& system) : system_(system) {}
// The error strings are declared after the futures and so are destroyed before them; without the
// waits a running load could write into a dead string.
UiPainter::~UiPainter() {
  // Let unfinished loads end before the members they write go away.
  if (regularJob_.valid()) regularJob_.wait();
  if (boldJob_.valid()) boldJob_.wait();
  if (atlasJob_.valid()) atlasJob_.wait();
}

namespace {

// Hands back an object even when loading fails, so font() can return a reference; Text checks
// loaded() itself.
std::unique_ptr<Font> LoadFont(bool bold, std::string* error) {
  auto f = std::make_unique<Font>();
  f->Load(bold ? kBoldFont : kRegularFont, 40.0f, error);
  return f;
}

std::unique_ptr<SpriteAtlas> LoadSprites(const std::string& path, std::string* error) {
  auto a = std::make_unique<SpriteAtlas>();
  a->Load(path, error);
  return a;
}

}  // namespace

void UiPainter::Preload() {
  // Rasterising glyphs and sprites is the slowest part of start-up; it overlaps with
  // opening the window and loading the scene. Errors are logged on the main thread.
  if (!regular_ && !regularJob_.valid())
    regularJob_ = std::async(kLoadPolicy, [this] { return LoadFont(false, &regularError_); });
  if (!bold_ && !boldJob_.valid())
    boldJob_ = std::async(kLoadPolicy, [this] { return LoadFont(true, &boldError_); });
  if (!atlas_ && !atlasJob_.valid()) {
    atlasJob_ = std::async(kLoadPolicy, [this, path = ContentPath("sprites/sprites.json")] {
      return LoadSprites(path, &atlasError_);
    });
  }
}

Font& UiPainter::font(bool bold) {
  std::unique_ptr<Font>& f = bold ? bold_ : regular_;
  auto& job = bold ? boldJob_ : regularJob_;
  std::string& error = bold ? boldError_ : regularError_;
  if (!f) {
    f = job.valid() ? job.get() : LoadFont(bold, &error);
    if (!f->loaded()) Log::Error("Text: " + error);
  }
  return *f;
}

SpriteAtlas& UiPainter::sprites() {
  if (!atlas_) {
    atlas_ = atlasJob_.valid() ? atlasJob_.get()
                               : LoadSprites(ContentPath("sprites/sprites.json"), &atlasError_);
    if (!atlasError_.empty()) Log::Error(atlasError_);
  }
  return *atlas_;
}

void UiPainter::Begin(int width, int height) {
  width_ = width;
  height_ = height;
  batches_.clear();
  ResetTransform();
}

size_t UiPainter::vertexCount() const {
  size_t n = 0;
  for (const Batch& b : batches_) n += b.vertices.size();
  return n;
}

std::vector<UiVertex> UiPainter::vertices() const {
  std::vector<UiVertex> out;
  for (const Batch& b : batches_) out.insert(out.end(), b.vertices.begin(), b.vertices.end());
  return out;
}

// Only the last batch can be extended, as joining an earlier one would change what is painted over
// what: sprite, text, sprite makes three batches. The reference is good until the next batch is
// added.
std::vector<UiVertex>& UiPainter::BatchFor(int kind, const Bitmap* picture) {
  if (batches_.empty() || batches_.back().kind != kind || batches_.back().picture != picture)
    batches_.push_back({0, kind, {}, picture});
  return batches_.back().vertices;
}

namespace {

// Replaced pictures are held for the life of the program. Were one freed, a new bitmap could get
// the same address and be drawn with the old texture.
struct ProvidedPictures {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<const Bitmap>> byName;
  std::vector<std::shared_ptr<const Bitmap>> replaced;
};

ProvidedPictures& Provided() {
  static ProvidedPictures p;
  return p;
}

}  // namespace

void UiPainter::ProvidePicture(const std::string& name, std::shared_ptr<const Bitmap> picture) {
  ProvidedPictures& p = Provided();
  std::lock_guard<std::mutex> lock(p.mutex);
  auto& slot = p.byName[name];
  if (slot) p.replaced.push_back(std::move(slot));
  slot = std::move(picture);
}

std::shared_ptr<const Bitmap> UiPainter::ProvidedPicture(const std::string& name) {
  ProvidedPictures& p = Provided();
  std::lock_guard<std::mutex> lock(p.mutex);
  auto it = p.byName.find(name);
  return it == p.byName.end() ? nullptr : it->second;
}

const Bitmap* UiPainter::Picture(const std::string& name) {
  if (auto provided = ProvidedPicture(name); provided && !provided->empty()) return provided.get();
  auto it = pictures_.find(name);
  if (it != pictures_.end()) return it->second.get();
  std::unique_ptr<Bitmap> picture;
  // Names stay inside content/: no parent steps, no absolute paths.
  if (name.find("..") == std::string::npos && name.front() != '/') {
    const std::string path = ContentPath(name + ".png");
    std::string error;
    auto bitmap = std::make_unique<Bitmap>();
    if (LoadPng(path, *bitmap, &error)) picture = std::move(bitmap);
  }
  return pictures_.emplace(name, std::move(picture)).first->second.get();
}

void UiPainter::Triangle(std::vector<UiVertex>& out, const UiVertex& a, const UiVertex& b,
                         const UiVertex& c) {
  out.push_back(a);
  out.push_back(b);
  out.push_back(c);
  if (transformed_) {
    for (size_t i = out.size() - 3; i < out.size(); ++i) {
      out[i].position = Vec2(transform_ * glm::vec3(out[i].position, 1.0f));
    }
  }
}

void UiPainter::SetTransform(const glm::mat3& toScreen) {
  transform_ = toScreen;
  transformed_ = toScreen != glm::mat3(1.0f);
}

void UiPainter::ResetTransform() {
  transform_ = glm::mat3(1.0f);
  transformed_ = false;
}

void UiPainter::Rect(Vec2 mn, Vec2 mx, Vec4 colour) {
  if (colour.a <= 0.0f || mn.x >= mx.x || mn.y >= mx.y) return;
  auto& out = BatchFor(0);
  const Vec2 w = sprites().whiteUv();
  const uint32_t c = PackColour(colour);
  const UiVertex a = V(mn, w, c), b = V({mx.x, mn.y}, w, c), d = V(mx, w, c),
                 e = V({mn.x, mx.y}, w, c);
  Triangle(out, a, b, d);
  Triangle(out, a, d, e);
}

void UiPainter::Gradient(Vec2 mn, Vec2 mx, const std::vector<Vec4>& colours) {
  if (colours.empty() || mn.x >= mx.x || mn.y >= mx.y) return;
  if (colours.size() == 1) return Rect(mn, mx, colours[0]);
  auto& out = BatchFor(0);
  const Vec2 w = sprites().whiteUv();
  const size_t bands = colours.size() - 1;
  for (size_t i = 0; i < bands; ++i) {
    const float y0 = mn.y + (mx.y - mn.y) * float(i) / float(bands);
    // The last band ends at mx.y itself, free of rounding. Three colours over a height of 100 give
    // bands 0 to 50 and 50 to 100.
    const float y1 = i + 1 == bands ? mx.y : mn.y + (mx.y - mn.y) * float(i + 1) / float(bands);
    const uint32_t top = PackColour(colours[i]), bottom = PackColour(colours[i + 1]);
    if (colours[i].a <= 0.0f && colours[i + 1].a <= 0.0f) continue;
    UiVertex a = V({mn.x, y0}, w, top), b = V({mx.x, y0}, w, top), d = V({mx.x, y1}, w, bottom),
             e = V({mn.x, y1}, w, bottom);
    for (UiVertex* v : {&a, &b, &d, &e}) v->mode = 2.0f;  // dithered colour
    Triangle(out, a, b, d);
    Triangle(out, a, d, e);
  }
}

void UiPainter::Sprite(const std::string& name, Vec2 mn, Vec2 mx, Vec4 colour,
                       const FillDef& fill) {
  const SpriteFrame* f = name.empty() ? nullptr : sprites().Find(name);
  if (colour.a <= 0.0f || mn.x >= mx.x || mn.y >= mx.y) return;
  const Bitmap* picture = !f && !name.empty() ? Picture(name) : nullptr;
  const uint32_t c = PackColour(colour);
  auto& out = BatchFor(0, picture);
  const Vec2 white = sprites().whiteUv();
  const Vec4 fullUv = f ? f->uv : picture ? Vec4(0, 0, 1, 1) : Vec4(white, white);
  const float amount = std::clamp(fill.amount, 0.0f, 1.0f);

  if (fill.kind == FillKind::Radial360 && amount < 1.0f) {
    if (amount <= 0.0f) return;
    // A fan from the centre, sweeping from the origin side by `amount` of a turn.
    const Vec2 centre = (mn + mx) * 0.5f;
    const Vec2 half = (mx - mn) * 0.5f;
    // Screen y runs down; origin 0 bottom, 1 right, 2 top, 3 left.
    const float startAngle[] = {90.0f, 0.0f, -90.0f, 180.0f};
    const float a0 = glm::radians(startAngle[std::clamp(fill.origin, 0, 3)]);
    // Clockwise on screen with y down is increasing angle... toward -x from the bottom.
    const float dir = fill.clockwise ? 1.0f : -1.0f;
    const int steps = std::max(2, static_cast<int>(std::ceil(64 * amount)));
    auto pointAt = [&](float angle) {
      Vec2 d(std::cos(angle), std::sin(angle));
      // Project the direction onto the rectangle's edge.
      const float k = 1.0f / std::max(std::abs(d.x), std::abs(d.y));
      Vec2 p = centre + d * k * half;
      return p;
    };
    auto uvAt = [&](Vec2 p) {
      const Vec2 t = (p - mn) / (mx - mn);
      return Vec2(fullUv.x + (fullUv.z - fullUv.x) * t.x, fullUv.y + (fullUv.w - fullUv.y) * t.y);
    };
    const UiVertex cv = V(centre, uvAt(centre), c);
    Vec2 prev = pointAt(a0);
    for (int i = 1; i <= steps; ++i) {
      const float ang = a0 + dir * glm::two_pi<float>() * amount * static_cast<float>(i) /
                                 static_cast<float>(steps);
      const Vec2 p = pointAt(ang);
      Triangle(out, cv, V(prev, uvAt(prev), c), V(p, uvAt(p), c));
      prev = p;
    }
    return;
  }

  // Horizontal / vertical fill clip the drawn box.
  Vec2 cmn = mn, cmx = mx;
  if (fill.kind == FillKind::Horizontal) {
    if (fill.origin == 0)
      cmx.x = mn.x + (mx.x - mn.x) * amount;
    else
      cmn.x = mx.x - (mx.x - mn.x) * amount;
  } else if (fill.kind == FillKind::Vertical) {
    if (fill.origin == 0)
      cmn.y = mx.y - (mx.y - mn.y) * amount;  // from the bottom
    else
      cmx.y = mn.y + (mx.y - mn.y) * amount;
  }

  auto quad = [&](Vec2 qmn, Vec2 qmx, Vec4 uv) {
    if (!Clip(qmn, qmx, uv, cmn, cmx)) return;
    const UiVertex a = V(qmn, {uv.x, uv.y}, c), b = V({qmx.x, qmn.y}, {uv.z, uv.y}, c),
                   d = V(qmx, {uv.z, uv.w}, c), e = V({qmn.x, qmx.y}, {uv.x, uv.w}, c);
    Triangle(out, a, b, d);
    Triangle(out, a, d, e);
  };
  if (!f || f->border <= 0.0f) {
    quad(mn, mx, fullUv);
    return;
  }
  // Nine slices: corners keep their pixel size (shrunk if the box is smaller).
  const float b = std::min({f->border, (mx.x - mn.x) * 0.5f, (mx.y - mn.y) * 0.5f});
  const float bu = f->border / f->size.x * (f->uv.z - f->uv.x);
  const float bv = f->border / f->size.y * (f->uv.w - f->uv.y);
  const float xs[] = {mn.x, mn.x + b, mx.x - b, mx.x};
  const float ys[] = {mn.y, mn.y + b, mx.y - b, mx.y};
  const float us[] = {f->uv.x, f->uv.x + bu, f->uv.z - bu, f->uv.z};
  const float vs[] = {f->uv.y, f->uv.y + bv, f->uv.w - bv, f->uv.w};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
        quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j], us[i + 1], vs[j + 1]});
}

float UiPainter::MeasureText(std::string_view text, float size, bool bold) {
  return font(bold).MeasureWidth(text, size);
}

void UiPainter::Text(std::string_view text, float size, Vec2 mn, Vec2 mx, TextAlign align,
                     bool wrap, Vec4 colour, Vec4 outline, float outlinePixels, float lineSpacing,
                     bool bold) {
  Font& f = font(bold);
  if (!f.loaded() || text.empty() || colour.a <= 0.0f) return;
  const auto quads = f.Layout(text, size, mn, mx, align, wrap, lineSpacing);
  auto& out = BatchFor(bold ? 2 : 1);
  const uint32_t c = PackColour(colour), o = PackColour(outline);
  // Outline width in distance units: pixels on screen back to atlas pixels.
  const float width =
      outlinePixels > 0.0f
          ? std::min(0.45f, outlinePixels * (f.pixelHeight() / size) * f.distancePerPixel())
          : 0.0f;
  for (const GlyphQuad& q : quads) {
    const UiVertex a = V(q.min, {q.uv.x, q.uv.y}, c, o, 1, width);
    const UiVertex b = V({q.max.x, q.min.y}, {q.uv.z, q.uv.y}, c, o, 1, width);
    const UiVertex d = V(q.max, {q.uv.z, q.uv.w}, c, o, 1, width);
    const UiVertex e = V({q.min.x, q.max.y}, {q.uv.x, q.uv.w}, c, o, 1, width);
    Triangle(out, a, b, d);
    Triangle(out, a, d, e);
  }
}

// The renderer's copy is the one drawn from: once it is up, the CPU picture goes, and is
// taken from the atlas cache again should a new renderer need it.
TextureHandle UiPainter::SpriteTexture() {
  // The pixels must be back before TextureFor is given them, and they go only when a handle came
  // back; otherwise they stay for another try.
  SpriteAtlas& a = sprites();
  if (!system_.HasTexture(&a)) a.EnsurePixels();
  const TextureHandle t = system_.TextureFor(a.atlas(), &a, 1, false);
  if (t) a.ReleasePixels();
  return t;
}

TextureHandle UiPainter::FontTexture(Font& f) {
  if (!system_.HasTexture(&f)) f.EnsurePixels();
  const TextureHandle t =
      system_.AlphaTextureFor(f.distances(), f.atlasWidth(), f.atlasHeight(), &f);
  if (t) f.ReleasePixels();
  return t;
}

void UiPainter::Flush() {
  GlRenderer* r = system_.renderer();
  if (!r) {
    batches_.clear();
    return;
  }
  for (Batch& b : batches_) {
    TextureHandle t = 0;
    if (b.picture)
      t = system_.TextureFor(*b.picture, b.picture, 1, false);
    else if (b.kind == 0)
      t = SpriteTexture();
    else
      t = FontTexture(font(b.kind == 2));
    r->DrawUi(b.vertices, t);
  }
  batches_.clear();
}

}  // namespace eng
