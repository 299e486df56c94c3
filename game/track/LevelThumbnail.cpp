#include "game/track/LevelThumbnail.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/platform/Files.h"
#include "engine/render/AtlasCache.h"
#include "engine/render/UiPainter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/track/LevelBuilder.h"
#include "game/track/LevelLayout.h"

namespace game {
namespace {

using eng::Vec2;
using glm::vec4;

// Bumped whenever the drawing changes, so pictures cached by an older build are redrawn.
constexpr uint32_t kThumbnailFormat = 4;

vec4 V(const eng::Color& c) {
  return {c.r, c.g, c.b, c.a};
}
// Scales the colour and keeps the alpha, so a k below 1 darkens without making the shape more
// transparent.
vec4 Shade(vec4 c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

// A small software canvas: convex polygons with 4x4 samples a pixel, blended over.
class Canvas {
 public:
  explicit Canvas(eng::Bitmap& b) : bitmap_(b) {}

  void Blend(int x, int y, vec4 c, float coverage) {
    if (x < 0 || y < 0 || x >= bitmap_.width || y >= bitmap_.height || coverage <= 0) return;
    if (coverage >= 1 && c.a >= 1) {
      bitmap_.Set(x, y, c);
      return;
    }
    const float a = c.a * coverage;
    const vec4 d = bitmap_.At(x, y);
    const float outA = a + d.a * (1 - a);
    const glm::vec3 rgb =
        outA > 0 ? (glm::vec3(c) * a + glm::vec3(d) * d.a * (1 - a)) / outA : glm::vec3(0);
    bitmap_.Set(x, y, vec4(rgb, outA));
  }

  // Points in order (either winding). Pixels wholly inside or outside are settled from their
  // corners; only those on an edge are sampled 4x4.
  template <size_t N>
  void Polygon(const std::array<Vec2, N>& p, vec4 c) {
    float area = 0;
    Vec2 lo = p[0], hi = p[0];
    for (size_t i = 0; i < N; ++i) {
      const Vec2 a = p[i], b = p[(i + 1) % N];
      area += a.x * b.y - b.x * a.y;
      lo = glm::min(lo, a);
      hi = glm::max(hi, a);
    }
    if (std::abs(area) < 1e-6f) return;
    const float sign = area > 0 ? 1.0f : -1.0f;
    auto edge = [&](size_t i, Vec2 q) {
      const Vec2 a = p[i], b = p[(i + 1) % N];
      return sign * ((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x));
    };
    auto inside = [&](Vec2 q) {
      for (size_t i = 0; i < N; ++i)
        if (edge(i, q) < 0) return false;
      return true;
    };
    const int x0 = std::max(0, int(std::floor(lo.x))),
              x1 = std::min(bitmap_.width - 1, int(std::ceil(hi.x)));
    const int y0 = std::max(0, int(std::floor(lo.y))),
              y1 = std::min(bitmap_.height - 1, int(std::ceil(hi.y)));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const Vec2 corners[4] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
        bool all = true, none = false;
        for (size_t i = 0; i < N && !none; ++i) {
          int in = 0;
          for (const Vec2& q : corners) in += edge(i, q) >= 0;
          all = all && in == 4;
          none = in == 0;
        }
        if (none) continue;
        if (all) {
          Blend(x, y, c, 1.0f);
          continue;
        }
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) hits += inside({x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4});
        Blend(x, y, c, hits / 16.0f);
      }
  }

  void Rect(Vec2 mn, Vec2 mx, vec4 c) {
    Polygon<4>({mn, Vec2(mx.x, mn.y), mx, Vec2(mn.x, mx.y)}, c);
  }

 private:
  eng::Bitmap& bitmap_;
};

// Overwrites a whole row without blending. The colour is packed once and its bytes are laid down
// lowest first. y is not checked, so it must lie within the bitmap.
void FillRow(eng::Bitmap& b, int y, vec4 c) {
  const uint32_t p = eng::PackColour(c);
  const uint8_t bytes[4] = {uint8_t(p & 0xff), uint8_t((p >> 8) & 0xff), uint8_t((p >> 16) & 0xff),
                            uint8_t(p >> 24)};
  uint8_t* row = b.rgba.data() + size_t(y) * size_t(b.width) * 4;
  for (int x = 0; x < b.width; ++x) std::copy(bytes, bytes + 4, row + size_t(x) * 4);
}

// The picture's corners are rounded like the buttons it sits on.
void RoundCorners(eng::Bitmap& b, float radius) {
  const int r = int(std::ceil(radius)) + 1;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      // Leaves only the four corner squares of side r. A radius of 14.4 gives an r of 16.
      if ((y >= r && y < b.height - r) || (x >= r && x < b.width - r)) continue;
      // The nearest point of the rectangle inset by radius, which in a corner is the centre of the
      // arc. std::clamp needs its low bound no higher than its high one, so radius may be at most
      // half of either side.
      const float cx = std::clamp(x + 0.5f, radius, b.width - radius);
      const float cy = std::clamp(y + 0.5f, radius, b.height - radius);
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      if (d <= radius - 0.5f) continue;
      vec4 c = b.At(x, y);
      // Alpha falls from full to 0 over one pixel across the arc, which smooths the edge. It
      // multiplies the alpha already there.
      c.a *= std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
      b.Set(x, y, c);
    }
}

std::string CacheName(const std::string& path) {
  // ".../island/03.level.json" -> "thumb-island-03"
  const std::filesystem::path p(path);
  std::string stem = p.filename().string();
  // Cuts at the first dot, not the last, so that both parts of a double extension go.
  if (auto dot = stem.find('.'); dot != std::string::npos) stem.resize(dot);
  std::string name = "thumb-" + p.parent_path().filename().string() + "-" + stem;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_') ch = '_';
  return name;
}

// What the parts of a thumbnail share: the picture, the level laid out and where a point of
// the driving plane (z along the track, y up) lands in the picture. Heights are stretched
// to fill the band above the floor, a flat level sitting in its middle; the band starts low
// enough to leave the top right corner to the button's number.
struct ThumbnailView {
  ThumbnailView(const LevelFile& level, eng::Bitmap& picture)
      : file(level),
        out(picture),
        canvas(picture),
        theme(level.record.theme),
        W(float(picture.width)),
        H(float(picture.height)),
        L(LayOut(level)),
        endZ(std::max(L.endZ, 1.0f)),
        margin(W * 0.04f),
        bandTop(H * 0.40f),
        bandBottom(H * 0.78f),
        span(std::max(L.maxY - L.minY, 10.0f)),
        mid((L.maxY + L.minY) / 2),
        yScale((bandBottom - bandTop) / span),
        minThick(std::max(3.0f, H / 28)) {}

  Vec2 Px(float z, float y) const {
    return Vec2(margin + (W - 2 * margin) * z / endZ,
                (bandTop + bandBottom) / 2 - (y - mid) * yScale);
  }

  void Sky() {
    const ThemeSkyColors sky = ThemeSky(theme);
    const int height = out.height;
    // The sky, top to horizon over the upper three quarters, then towards its bottom colour.
    for (int y = 0; y < height; ++y) {
      const float t = (y + 0.5f) / H;
      const vec4 c = t < 0.75f ? glm::mix(V(sky.top), V(sky.horizon), t / 0.75f)
                               : glm::mix(V(sky.horizon), V(sky.bottom), (t - 0.75f) / 0.25f);
      FillRow(out, y, vec4(glm::vec3(c), 1));
    }
    // The level's floor (sea, sand, valley or void) along the bottom.
    const vec4 floor = vec4(glm::vec3(V(ThemeLookColor(theme, "water"))), 1);
    for (int y = int(H * 0.86f); y < height; ++y) FillRow(out, y, floor);
  }

  void Track() {
    // Each block as its top face with its thickness below: gaps stay open. A dark rim goes
    // under all of them first, so pale tracks stand out from a pale sky and joints do not show.
    const float rim = std::max(1.0f, H / 100);
    for (int pass = 0; pass < 2; ++pass)
      for (const TrackBlock& b : L.blocks) {
        const float a = -b.pitch * eng::kDegToRad;
        const Vec2 dir(std::cos(a), std::sin(a));  // (z, y) along the block
        const Vec2 up(-std::sin(a), std::cos(a));  // (z, y) its top side
        const Vec2 top = Vec2(b.center.z, b.center.y) + up * (b.size.y / 2);
        const Vec2 e0 = top - dir * (b.size.z / 2), e1 = top + dir * (b.size.z / 2);
        const Vec2 p0 = Px(e0.x, e0.y), p1 = Px(e1.x, e1.y);
        const float thick = std::max(minThick, b.size.y * yScale);
        const vec4 c = V(ThemeLookColor(theme, b.look.empty() ? "track" : b.look));
        if (pass == 0) {
          const float o = rim;
          canvas.Polygon<4>({p0 + Vec2(-o, -o), p1 + Vec2(o, -o), p1 + Vec2(o, thick + o),
                             p0 + Vec2(-o, thick + o)},
                            vec4(glm::vec3(Shade(c, 0.35f)), 0.85f));
          continue;
        }
        canvas.Polygon<4>({p0, p1, p1 + Vec2(0, thick), p0 + Vec2(0, thick)}, Shade(c, 0.72f));
        const float face = std::min(thick, minThick);
        canvas.Polygon<4>({p0, p1, p1 + Vec2(0, face), p0 + Vec2(0, face)}, c);
      }
  }

  // What stands on the track: hurdles and crates in the driving plane (scenery stays out).
  void HurdlesAndCrates() {
    const float unit = (W - 2 * margin) / endZ;
    auto box = [&](eng::Vec3 at, eng::Vec3 size, vec4 c) {
      const float hw = std::max(1.5f, size.z * unit / 2);
      Vec2 base = Px(at.z, at.y);
      const float h = std::max(3.0f, size.y * yScale);
      base.y = std::max(base.y, H * 0.08f + h / 2);  // crates dropped from high stay in the picture
      canvas.Rect({base.x - hw, base.y - h / 2}, {base.x + hw, base.y + h / 2}, c);
    };
    const vec4 hurdle = V(ThemeLookColor(theme, "hurdle"));
    for (const VolumeDef& v : file.volumes) {
      if (v.tag != "Hurdle" && v.tag != "FlipHurdle") continue;
      const eng::Vec3 size = v.size == eng::Vec3(0) ? eng::Vec3(6, 2, 1) : v.size;
      for (int r = 0; r < std::max(1, v.repeat); ++r) {
        eng::Vec3 at = L.Resolve(v.at, file);
        at.z += v.every * r;
        box(at, size, hurdle);
      }
    }
    for (const PropDef& p : file.props) {
      if (p.kind != PropKind::block || !p.collider || std::abs(p.at.x) > 4) continue;
      const vec4 c = p.color.a > 0 ? V(p.color) : V(ThemeLookColor(theme, p.look));
      for (int r = 0; r < std::max(1, p.repeat); ++r) {
        eng::Vec3 at = L.Resolve(p.at, file);
        at.z += p.every * r;
        box(at, p.size, vec4(glm::vec3(c), 1));
      }
    }
  }

  void FinishFlag() {
    // The finish flag, where the builder puts the finish.
    const float finishZ = L.ResolveZ(L.Finish(file), file);
    const Vec2 f = Px(finishZ, L.SurfaceY(finishZ));
    const float pole = H * 0.16f, pw = std::max(1.0f, H / 100);
    canvas.Rect({f.x - pw, f.y - pole}, {f.x + pw, f.y}, vec4(1, 1, 1, 1));
    canvas.Polygon<3>({Vec2(f.x + pw, f.y - pole), Vec2(f.x + pw + pole * 0.6f, f.y - pole * 0.8f),
                       Vec2(f.x + pw, f.y - pole * 0.6f)},
                      V(ThemeLookColor(theme, "flag")));
  }

  void StartCar() {
    // The car at the start: a body on two wheels.
    const float spawnZ = L.ResolveZ(file.spawn, file);
    const Vec2 s = Px(spawnZ, L.SurfaceY(spawnZ));
    const float car = H * 0.075f;
    canvas.Rect({s.x - car, s.y - car * 1.25f}, {s.x + car, s.y - car * 0.45f},
                vec4(0.95f, 0.2f, 0.2f, 1));
    canvas.Rect({s.x - car * 0.45f, s.y - car * 1.7f}, {s.x + car * 0.4f, s.y - car * 1.2f},
                vec4(0.95f, 0.2f, 0.2f, 1));
    for (float wx : {-0.6f, 0.6f}) {
      std::array<Vec2, 8> wheel;
      for (int k = 0; k < 8; ++k) {
        const float t = k * 3.14159265f / 4;
        wheel[k] = Vec2(s.x + wx * car + std::cos(t) * car * 0.38f,
                        s.y - car * 0.4f + std::sin(t) * car * 0.38f);
      }
      canvas.Polygon<8>(wheel, vec4(0.1f, 0.1f, 0.12f, 1));
    }
  }

  const LevelFile& file;
  eng::Bitmap& out;
  Canvas canvas;
  const std::string& theme;
  const float W, H;
  const TrackLayout L;
  const float endZ, margin, bandTop, bandBottom, span, mid, yScale, minThick;
};

}  // namespace

eng::Bitmap DrawLevelThumbnail(const LevelFile& file, int width, int height) {
  eng::Bitmap out(width, height, vec4(0));
  ThumbnailView view(file, out);
  view.Sky();
  view.Track();
  view.HurdlesAndCrates();
  view.FinishFlag();
  view.StartCar();
  RoundCorners(out, view.H * 0.1f);
  return out;
}

bool LevelThumbnailFor(std::string_view nameOrPath, eng::Bitmap& out, std::string& error,
                       bool* fromCache) {
  if (fromCache) *fromCache = false;
  std::string path, text;
  if (!ReadLevelText(nameOrPath, path, text, error)) return false;
  const uint32_t format[3] = {kThumbnailFormat, uint32_t(kThumbnailWidth),
                              uint32_t(kThumbnailHeight)};
  const uint64_t key =
      eng::AtlasCache::Hash(text.data(), text.size(), eng::AtlasCache::Hash(format, sizeof format));
  const std::string name = CacheName(path);

  std::vector<uint8_t> payload;
  if (eng::AtlasCache::Read(name, key, payload)) {
    eng::ByteReader r(payload);
    int w = 0, h = 0;
    if (r.Get(w) && r.Get(h) && w == kThumbnailWidth && h == kThumbnailHeight) {
      eng::Bitmap b(w, h);
      if (r.GetBytes(b.rgba.data(), b.rgba.size()) && r.done()) {
        out = std::move(b);
        if (fromCache) *fromCache = true;
        return true;
      }
    }
  }

  LevelFile file;
  std::vector<std::string> faults;
  if (!ParseLevel(text, path, file, faults)) {
    error = faults.empty() ? path + ": refused" : faults.front();
    return false;
  }
  out = DrawLevelThumbnail(file);
  eng::ByteWriter w;
  w.Put(out.width);
  w.Put(out.height);
  w.PutBytes(out.rgba.data(), out.rgba.size());
  eng::AtlasCache::Write(name, key, w.bytes);
  return true;
}

// tried_ is run state and is not shown to the visitor.
void LevelThumbnail::Reflect(eng::data::Visitor& v) {
  v.Field("level", level);
  v.Field("pictureSize", pictureSize);
  v.Field("picturePosition", picturePosition);
}

void LevelThumbnail::Update() {
  // Once per badge: the picture stays in place when the grid closes and opens again.
  if (*tried_ || level.empty()) return;
  // Shared by all badges, which is how they take turns.
  static std::int64_t lastDrawn = -1;
  const std::int64_t frame = eng::Time::frameCount();
  const std::string sprite = SpriteName(level);
  const bool ready = eng::UiPainter::ProvidedPicture(sprite) != nullptr;
  // Only a badge that must fetch its picture waits for another frame; one whose sprite is already
  // registered goes ahead at once.
  if (!ready && frame == lastDrawn) return;  // another badge drew this frame
  if (!ready) lastDrawn = frame;
  *tried_ = true;
  // tried_ is set before this call, so a level that fails is logged once and not again every
  // frame.
  Show();
}

void LevelThumbnail::Show() {
  const std::string sprite = SpriteName(level);
  // Badges of the same level share one registered picture. On failure the return comes before the
  // image or the rectangle is touched.
  if (!eng::UiPainter::ProvidedPicture(sprite)) {
    auto picture = std::make_shared<eng::Bitmap>();
    std::string error;
    if (!LevelThumbnailFor(level, *picture, error)) {
      eng::Log::Error("Level thumbnail of '" + level + "' not drawn (" + error +
                      "); its button keeps the plain badge");
      return;
    }
    eng::UiPainter::ProvidePicture(sprite, std::move(picture));
  }
  if (auto* img = gameObject().GetComponent<eng::Image>()) {
    img->sprite = sprite;
    img->color = eng::Color{1, 1, 1, 1};
  }
  if (auto* rect = gameObject().GetComponent<eng::RectTransform>()) {
    rect->sizeDelta = pictureSize;
    rect->anchoredPosition = picturePosition;
  }
}

}  // namespace game
