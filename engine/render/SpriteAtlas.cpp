#include "engine/render/SpriteAtlas.h"
#include "engine/core/Content.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/render/AtlasCache.h"

namespace eng {
namespace {

using Json = nlohmann::json;

// Rises whenever the rasteriser below changes what it makes: old cache entries then no
// longer match.
constexpr uint32_t kBuilderVersion = 1;
constexpr const char* kCacheName = "sprites";

struct Shape {
  std::string type;  // roundrect | circle | ring | poly
  Vec4 colour{1};
  Vec4 rect{0};  // x y w h
  float radius = 0;
  Vec2 centre{0};
  float width = 0;
  std::vector<Vec2> points;
  float rotation = 0;  // degrees about the sprite centre (poly and roundrect)
};

bool Inside(const Shape& s, Vec2 p) {
  if (s.type == "circle") return glm::distance(p, s.centre) <= s.radius;
  if (s.type == "ring") {
    const float d = glm::distance(p, s.centre);
    return d <= s.radius && d >= s.radius - s.width;
  }
  if (s.type == "roundrect") {
    const Vec2 mn(s.rect.x, s.rect.y), mx(s.rect.x + s.rect.z, s.rect.y + s.rect.w);
    const float r = std::min({s.radius, s.rect.z * 0.5f, s.rect.w * 0.5f});
    const Vec2 q = glm::clamp(p, mn + r, mx - r);
    return p.x >= mn.x && p.y >= mn.y && p.x <= mx.x && p.y <= mx.y &&
           glm::distance(p, q) <= r + 1e-4f;
  }
  if (s.type == "poly") {
    bool in = false;
    for (size_t i = 0, j = s.points.size() - 1; i < s.points.size(); j = i++) {
      const Vec2 a = s.points[i], b = s.points[j];
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
        in = !in;
    }
    return in;
  }
  return false;
}

// Reads the first n numbers and accepts longer arrays, which lets a four-part colour pass with n =
// 3. A failure part way leaves the earlier elements written.
bool ReadVec(const Json& j, float* out, size_t n) {
  if (!j.is_array() || j.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

}  // namespace

void SpriteAtlas::ReleasePixels() {
  if (atlas_.empty()) return;
  atlas_ = Bitmap{};
  released_ = true;
}

bool SpriteAtlas::EnsurePixels() {
  if (!released_) return true;
  // A full Load into a temporary object, of which only the picture is kept, so pointers from Find
  // stay valid. On failure released_ stays true and a later call tries again.
  SpriteAtlas fresh;
  if (!fresh.Load(path_, nullptr) || fresh.atlas_.empty()) return false;
  atlas_ = std::move(fresh.atlas_);
  released_ = false;
  return true;
}

bool SpriteAtlas::Load(const std::string& path, std::string* error) {
  path_ = path;
  released_ = false;
  std::string text;
  if (std::string why = ReadContentFile(path, text); !why.empty()) {
    if (error) *error = "cannot open sprite shapes " + path + " (" + why + ")";
    return false;
  }
  const uint64_t key = AtlasCache::Hash(text.data(), text.size(),
                                        AtlasCache::Hash(&kBuilderVersion, sizeof kBuilderVersion));
  if (ReadBuilt(key)) return true;
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("sprites") ||
      !doc["sprites"].is_object()) {
    if (error) *error = path + ": expected an object with a \"sprites\" object";
    return false;
  }
  const int side = 1024;
  atlas_ = Bitmap(side, side, Vec4(1, 1, 1, 0));
  // A white block for plain rectangles.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) atlas_.Set(x, y, Vec4(1));
  white_ = Vec2(2.0f / side, 2.0f / side);
  frames_.clear();
  int penX = 6, penY = 0, shelf = 4;
  std::string problems;
  for (auto it = doc["sprites"].begin(); it != doc["sprites"].end(); ++it) {
    const Json& sj = it.value();
    const std::string where = path + ": sprite '" + it.key() + "'";
    float size[2] = {64, 64};
    if (!sj.is_object() || (sj.contains("size") && !ReadVec(sj["size"], size, 2)) || size[0] < 1 ||
        size[1] < 1 || size[0] > 512 || size[1] > 512) {
      problems += where + ", field \"size\": expected [w, h] within 1..512\n";
      continue;
    }
    std::vector<Shape> shapes;
    bool ok = true;
    for (const Json& shj : sj.value("shapes", Json::array())) {
      Shape s;
      s.type = shj.value("type", std::string());
      if (shj.contains("color") && !ReadVec(shj["color"], &s.colour[0], 3)) ok = false;
      if (shj.contains("color") && shj["color"].size() == 3) s.colour.a = 1;
      if (shj.contains("color") && shj["color"].size() >= 4)
        s.colour.a = shj["color"][3].get<float>();
      if (s.type == "roundrect") {
        ok = ok && ReadVec(shj.value("rect", Json()), &s.rect[0], 4);
        s.radius = shj.value("radius", 0.0f);
      } else if (s.type == "circle" || s.type == "ring") {
        ok = ok && ReadVec(shj.value("center", Json()), &s.centre[0], 2);
        s.radius = shj.value("r", 0.0f);
        s.width = shj.value("width", 0.0f);
      } else if (s.type == "poly") {
        for (const Json& p : shj.value("points", Json::array())) {
          Vec2 v;
          if (!ReadVec(p, &v[0], 2)) ok = false;
          s.points.push_back(v);
        }
        ok = ok && s.points.size() >= 3;
      } else {
        problems += where + ", field \"type\": unknown shape \"" + s.type +
                    "\" (roundrect, circle, ring, poly)\n";
        ok = false;
        break;
      }
      if (!ok) {
        problems += where + ": shape \"" + s.type + "\" has a missing or malformed field\n";
        break;
      }
      shapes.push_back(std::move(s));
    }
    if (!ok) continue;
    const int w = static_cast<int>(size[0]), h = static_cast<int>(size[1]);
    if (penX + w + 2 > side) {
      penX = 0;
      penY += shelf + 2;
      shelf = 0;
    }
    if (penY + h > side) {
      problems += where + ": the atlas is full\n";
      continue;
    }
    // Four by four samples a pixel, shapes painted over each other in order.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        Vec4 acc(0);
        for (int sy = 0; sy < 4; ++sy) {
          for (int sx = 0; sx < 4; ++sx) {
            const Vec2 p(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f,
                         static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f);
            Vec4 c(1, 1, 1, 0);
            for (const Shape& s : shapes) {
              if (Inside(s, p)) {
                const float a = s.colour.a;
                c = Vec4(glm::mix(Vec3(c), Vec3(s.colour), c.a > 0 ? a : 1.0f), a + c.a * (1 - a));
              }
            }
            acc += Vec4(Vec3(c) * c.a, c.a);
          }
        }
        acc /= 16.0f;
        const Vec3 rgb = acc.a > 0 ? Vec3(acc) / acc.a : Vec3(1);
        atlas_.Set(penX + x, penY + y, Vec4(rgb, acc.a));
      }
    }
    SpriteFrame f;
    const float s = static_cast<float>(side);
    f.uv = Vec4(static_cast<float>(penX) / s, static_cast<float>(penY) / s,
                static_cast<float>(penX + w) / s, static_cast<float>(penY + h) / s);
    f.size = Vec2(static_cast<float>(w), static_cast<float>(h));
    f.border = sj.value("border", 0.0f);
    frames_[it.key()] = f;
    penX += w + 2;
    shelf = std::max(shelf, h);
  }
  // Keep only the rows in use (to a power of two).
  int used = 1;
  while (used < penY + shelf + 1) used *= 2;
  used = std::min(used, side);
  if (used < side) {
    atlas_.rgba.resize(static_cast<size_t>(side) * static_cast<size_t>(used) * 4);
    atlas_.height = used;
    const float vScale = static_cast<float>(side) / static_cast<float>(used);
    for (auto& [name, f] : frames_) {
      f.uv.y *= vScale;
      f.uv.w *= vScale;
    }
    white_.y *= vScale;
  }
  // A set with faults is built afresh each time, so that its faults are reported each time.
  if (!problems.empty() && error) *error = problems;
  if (problems.empty()) WriteBuilt(key);
  return true;
}

bool SpriteAtlas::ReadBuilt(uint64_t key) {
  std::vector<uint8_t> payload;
  if (!AtlasCache::Read(kCacheName, key, payload)) return false;
  ByteReader r(payload);
  Bitmap atlas;
  uint32_t count = 0;
  if (!r.Get(atlas.width) || !r.Get(atlas.height) || !r.Get(white_) || !r.Get(count) ||
      atlas.width <= 0 || atlas.height <= 0 || atlas.width > 8192 || atlas.height > 8192 ||
      count > 100000)
    return false;
  frames_.clear();
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    SpriteFrame f;
    if (!r.Get(length) || length > 4096) return false;
    std::string name(length, '\0');
    if (!r.GetBytes(name.data(), length) || !r.Get(f)) return false;
    // A frame the builder can make: finite, inside the atlas, not of negative size.
    const float values[] = {f.uv.x, f.uv.y, f.uv.z, f.uv.w, f.size.x, f.size.y, f.border};
    for (float v : values)
      if (!std::isfinite(v)) return false;
    constexpr float kSlack = 1e-3f;  // the builder's own rounding
    if (f.uv.x < -kSlack || f.uv.y < -kSlack || f.uv.z > 1 + kSlack || f.uv.w > 1 + kSlack ||
        f.size.x < 0 || f.size.y < 0 || f.border < 0)
      return false;
    frames_[name] = f;
  }
  atlas.rgba.resize(static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height) * 4);
  if (!r.GetBytes(atlas.rgba.data(), atlas.rgba.size()) || !r.done()) return false;
  atlas_ = std::move(atlas);
  return true;
}

void SpriteAtlas::WriteBuilt(uint64_t key) const {
  ByteWriter w;
  w.Put(atlas_.width);
  w.Put(atlas_.height);
  w.Put(white_);
  w.Put(static_cast<uint32_t>(frames_.size()));
  for (const auto& [name, f] : frames_) {
    w.Put(static_cast<uint32_t>(name.size()));
    w.PutBytes(name.data(), name.size());
    w.Put(f);
  }
  AtlasCache::Write(kCacheName, key, {std::span<const uint8_t>(w.bytes), atlas_.rgba});
}

// The pointer leads into frames_, so it is good only until this atlas is loaded again.
const SpriteFrame* SpriteAtlas::Find(const std::string& name) const {
  auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteAtlas::names() const {
  std::vector<std::string> out;
  for (const auto& [n, f] : frames_) out.push_back(n);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace eng
