#include "engine/render/Font.h"
#include "engine/core/Content.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>

#include <stb/stb_truetype.h>

#include "engine/render/AtlasCache.h"

namespace eng {
namespace {

// Largest font file opened: a bound for a path that points at something endless.
constexpr off_t kMaxFontBytes = off_t(64) << 20;

constexpr int kPadding = 6;
constexpr unsigned char kOnEdge = 128;
// An edge pixel holds 128 and the value moves by 128 / 6, about 21.3, per pixel, so it reaches 0
// six pixels outside the glyph.
constexpr float kDistanceScale = 128.0f / kPadding;  // 0..255 per padding pixels

// Rises whenever the atlas builder below changes what it makes: old cache entries then
// no longer match.
constexpr uint32_t kBuilderVersion = 1;

const stbtt_fontinfo* Info(const std::vector<uint8_t>& blob) {
  return reinterpret_cast<const stbtt_fontinfo*>(blob.data());
}

}  // namespace

bool ParseTextAlign(std::string_view n, TextAlign& out) {
  static const std::pair<std::string_view, TextAlign> kNames[] = {
      {"UpperLeft", TextAlign::UpperLeft},       {"UpperCenter", TextAlign::UpperCenter},
      {"UpperRight", TextAlign::UpperRight},     {"MiddleLeft", TextAlign::MiddleLeft},
      {"MiddleCenter", TextAlign::MiddleCenter}, {"MiddleRight", TextAlign::MiddleRight},
      {"LowerLeft", TextAlign::LowerLeft},       {"LowerCenter", TextAlign::LowerCenter},
      {"LowerRight", TextAlign::LowerRight}};
  for (const auto& [name, value] : kNames) {
    if (name == n) {
      out = value;
      return true;
    }
  }
  return false;
}

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80         ? 0
                      : (c >> 5) == 6  ? 1
                      : (c >> 4) == 14 ? 2
                      : (c >> 3) == 30 ? 3
                                       : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1u : 0u)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = extra == 0 ? c : (c & (0x3Fu >> extra));
    bool ok = true;
    for (int k = 1; k <= extra && ok; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

bool Font::Load(const std::string& path, float pixelHeight, std::string* error) {
  loaded_ = false;
  released_ = false;
  path_ = path;
  // Mapped, not read: the atlas comes from the cache on most starts, and kerning then
  // touches only the pages of the tables it reads.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      st.st_size > kMaxFontBytes) {
    if (fd >= 0) ::close(fd);
    if (error) *error = "cannot open font " + path;
    return false;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) {
    if (error) *error = "cannot open font " + path;
    return false;
  }
  file_.reset(static_cast<const uint8_t*>(map),
              [size](const uint8_t* p) { ::munmap(const_cast<uint8_t*>(p), size); });
  fileSize_ = size;
  info_.assign(sizeof(stbtt_fontinfo), 0);
  auto* info = reinterpret_cast<stbtt_fontinfo*>(info_.data());
  const int offset = fileSize_ < 12 ? -1 : stbtt_GetFontOffsetForIndex(file_.get(), 0);
  if (offset < 0 || !stbtt_InitFont(info, file_.get(), offset)) {
    if (error) *error = path + " is not a TrueType font";
    return false;
  }
  pixelHeight_ = pixelHeight;
  scale_ = stbtt_ScaleForPixelHeight(info, pixelHeight);
  uint64_t key = AtlasCache::Hash(&kBuilderVersion, sizeof kBuilderVersion);
  key = AtlasCache::Hash(&pixelHeight, sizeof pixelHeight, key);
  key = AtlasCache::Hash(file_.get(), fileSize_, key);
  const std::string stem = std::filesystem::path(path).stem().string();
  const std::string cacheName =
      "font-" + stem + "-" + std::to_string(static_cast<int>(pixelHeight));
  if (ReadBuilt(cacheName, key)) {
    loaded_ = true;
    return true;
  }
  Build(info, pixelHeight);
  WriteBuilt(cacheName, key);
  loaded_ = true;
  return true;
}

void Font::Build(const void* fontInfo, float pixelHeight) {
  const auto* info = static_cast<const stbtt_fontinfo*>(fontInfo);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
  ascent_ = static_cast<float>(ascent) * scale_;
  lineHeight_ = static_cast<float>(ascent - descent + gap) * scale_;
  distancePerPixel_ = kDistanceScale / 255.0f;

  // Shelf-pack the distance fields of every glyph into one square atlas.
  const int side = pixelHeight > 40.0f ? 1024 : (pixelHeight > 24.0f ? 1024 : 512);
  distances_.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
  int penX = 1, penY = 1, shelf = 0;
  glyphs_.clear();
  auto addGlyph = [&](uint32_t cp) {
    const int index = stbtt_FindGlyphIndex(info, static_cast<int>(cp));
    if (index == 0 && cp != 0xFFFD) return;
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(info, index, &advance, &lsb);
    Glyph g;
    g.advance = static_cast<float>(advance) * scale_;
    int w = 0, h = 0, xo = 0, yo = 0;
    unsigned char* sdf =
        stbtt_GetGlyphSDF(info, scale_, index, kPadding, kOnEdge, kDistanceScale, &w, &h, &xo, &yo);
    if (sdf) {
      if (penX + w + 1 > side) {
        penX = 1;
        penY += shelf + 1;
        shelf = 0;
      }
      if (penY + h + 1 <= side) {
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(penY + y) * static_cast<size_t>(side) +
                             static_cast<size_t>(penX + x);
            distances_[i] = sdf[y * w + x];
          }
        }
        g.offset = glm::vec2(static_cast<float>(xo), static_cast<float>(yo));
        g.size = glm::vec2(static_cast<float>(w), static_cast<float>(h));
        const float s = static_cast<float>(side);
        g.uv = glm::vec4(static_cast<float>(penX) / s, static_cast<float>(penY) / s,
                         static_cast<float>(penX + w) / s, static_cast<float>(penY + h) / s);
        penX += w + 1;
        shelf = std::max(shelf, h);
      }
      stbtt_FreeSDF(sdf, nullptr);
    }
    glyphs_[cp] = g;
  };
  for (uint32_t cp = 32; cp < 127; ++cp) addGlyph(cp);
  for (uint32_t cp = 160; cp < 256; ++cp) addGlyph(cp);
  for (uint32_t cp = 0x2010; cp < 0x2027; ++cp) addGlyph(cp);  // dashes, quotes, ellipsis
  addGlyph(0x20AC);
  addGlyph(0xFFFD);
  // Keep only the rows in use (to a power of two): the atlas lives on the CPU and the GPU.
  int used = 1;
  while (used < penY + shelf + 1) used *= 2;
  used = std::min(used, side);
  distances_.resize(static_cast<size_t>(side) * static_cast<size_t>(used));
  const float vScale = static_cast<float>(side) / static_cast<float>(used);
  for (auto& [cp, g] : glyphs_) {
    g.uv.y *= vScale;
    g.uv.w *= vScale;
  }
  atlasWidth_ = side;
  atlasHeight_ = used;
}

bool Font::ReadBuilt(const std::string& name, uint64_t key) {
  std::vector<uint8_t> payload;
  if (!AtlasCache::Read(name, key, payload)) return false;
  if (ReadPayload(payload)) return true;
  Log::Info("Cache entry " + name +
            " holds a font no font can have (its metrics or sizes); it is built again");
  return false;
}

bool Font::ReadPayload(const std::vector<uint8_t>& payload) {
  ByteReader r(payload);
  uint32_t glyphs = 0;
  if (!r.Get(ascent_) || !r.Get(lineHeight_) || !r.Get(distancePerPixel_) || !r.Get(atlasWidth_) ||
      !r.Get(atlasHeight_) || !r.Get(glyphs) || atlasWidth_ <= 0 || atlasHeight_ <= 0 ||
      atlasWidth_ > 8192 || atlasHeight_ > 8192 || glyphs > 100000)
    return false;
  // Metrics a font can have: finite, and a line of some height.
  if (!std::isfinite(ascent_) || !std::isfinite(lineHeight_) || !(lineHeight_ > 0) ||
      !std::isfinite(distancePerPixel_) || !(distancePerPixel_ > 0))
    return false;
  // The atlas is the rest of the entry: it cannot ask for more than the entry holds.
  if (static_cast<size_t>(atlasWidth_) * static_cast<size_t>(atlasHeight_) > payload.size())
    return false;
  glyphs_.clear();
  for (uint32_t i = 0; i < glyphs; ++i) {
    uint32_t cp = 0;
    Glyph g;
    if (!r.Get(cp) || !r.Get(g)) return false;
    const float values[] = {g.offset.x, g.offset.y, g.size.x, g.size.y, g.uv.x,
                            g.uv.y,     g.uv.z,     g.uv.w,   g.advance};
    for (float v : values)
      if (!std::isfinite(v)) return false;
    glyphs_[cp] = g;
  }
  distances_.resize(static_cast<size_t>(atlasWidth_) * static_cast<size_t>(atlasHeight_));
  return r.GetBytes(distances_.data(), distances_.size()) && r.done();
}

void Font::WriteBuilt(const std::string& name, uint64_t key) const {
  ByteWriter w;
  w.Put(ascent_);
  w.Put(lineHeight_);
  w.Put(distancePerPixel_);
  w.Put(atlasWidth_);
  w.Put(atlasHeight_);
  w.Put(static_cast<uint32_t>(glyphs_.size()));
  for (const auto& [cp, g] : glyphs_) {
    w.Put(cp);
    w.Put(g);
  }
  AtlasCache::Write(name, key, {std::span<const uint8_t>(w.bytes), distances_});
}

void Font::ReleasePixels() {
  if (!loaded_) return;
  // Swapping with an empty vector gives the memory back, which clear() would not. Metrics and
  // glyphs stay, so text can still be laid out.
  std::vector<uint8_t>().swap(distances_);
  released_ = true;
}

bool Font::EnsurePixels() {
  if (!released_) return true;
  Font fresh;
  if (!fresh.Load(path_, pixelHeight_, nullptr) || fresh.atlasWidth_ != atlasWidth_ ||
      fresh.atlasHeight_ != atlasHeight_)
    return false;
  distances_ = std::move(fresh.distances_);
  released_ = false;
  return true;
}

const Glyph* Font::Find(uint32_t cp) const {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return &it->second;
  it = glyphs_.find(0xFFFD);
  if (it != glyphs_.end()) return &it->second;
  it = glyphs_.find('?');
  return it != glyphs_.end() ? &it->second : nullptr;
}

float Font::Kerning(uint32_t a, uint32_t b) const {
  if (!loaded_) return 0.0f;
  return static_cast<float>(
             stbtt_GetCodepointKernAdvance(Info(info_), static_cast<int>(a), static_cast<int>(b))) *
         scale_;
}

float Font::MeasureWidth(std::string_view utf8, float size) const {
  if (!loaded_) return 0.0f;
  const float k = size / pixelHeight_;
  float w = 0.0f;
  uint32_t prev = 0;
  for (uint32_t cp : DecodeUtf8(utf8)) {
    // prev is 0 at the start, so the first glyph gets no kerning. At size 16 from a height of 32,
    // k is 0.5 and an advance of 10 counts as 5.
    if (const Glyph* g = Find(cp)) w += (g->advance + (prev ? Kerning(prev, cp) : 0.0f)) * k;
    prev = cp;
  }
  return w;
}

std::vector<GlyphQuad> Font::Layout(std::string_view utf8, float size, glm::vec2 boxMin,
                                    glm::vec2 boxMax, TextAlign align, bool wrap,
                                    float lineSpacing) const {
  std::vector<GlyphQuad> out;
  if (!loaded_ || size <= 0.0f) return out;
  const float k = size / pixelHeight_;
  const float maxWidth = boxMax.x - boxMin.x;
  const std::vector<uint32_t> text = DecodeUtf8(utf8);

  // Break into lines of codepoints.
  std::vector<std::vector<uint32_t>> lines(1);
  std::vector<float> widths(1, 0.0f);
  size_t lastSpace = std::string::npos;  // index in the current line
  auto advanceOf = [&](const std::vector<uint32_t>& line, size_t i) {
    const Glyph* g = Find(line[i]);
    const float kern = i > 0 ? Kerning(line[i - 1], line[i]) : 0.0f;
    return g ? (g->advance + kern) * k : 0.0f;
  };
  auto widthOf = [&](const std::vector<uint32_t>& line) {
    float w = 0.0f;
    for (size_t i = 0; i < line.size(); ++i) w += advanceOf(line, i);
    return w;
  };
  for (uint32_t cp : text) {
    if (cp == '\n') {
      lines.emplace_back();
      widths.push_back(0.0f);
      lastSpace = std::string::npos;
      continue;
    }
    auto& line = lines.back();
    line.push_back(cp);
    widths.back() += advanceOf(line, line.size() - 1);
    if (cp == ' ') lastSpace = line.size() - 1;
    if (wrap && widths.back() > maxWidth && line.size() > 1 && cp != ' ') {
      std::vector<uint32_t> rest;
      if (lastSpace != std::string::npos) {
        rest.assign(line.begin() + static_cast<std::ptrdiff_t>(lastSpace) + 1, line.end());
        line.resize(lastSpace);
      } else {
        rest.push_back(line.back());
        line.pop_back();
      }
      widths.back() = widthOf(line);
      lines.push_back(std::move(rest));
      widths.push_back(widthOf(lines.back()));
      lastSpace = std::string::npos;
    }
  }

  const float lineH = lineHeight_ * k * lineSpacing;
  const float blockH = lineH * static_cast<float>(lines.size());
  const int col = static_cast<int>(align) % 3;
  const int row = static_cast<int>(align) / 3;
  float y = boxMin.y;
  if (row == 1) y = (boxMin.y + boxMax.y - blockH) * 0.5f;
  if (row == 2) y = boxMax.y - blockH;
  for (size_t li = 0; li < lines.size(); ++li) {
    const auto& line = lines[li];
    // Trailing spaces do not count for alignment.
    float w = widths[li];
    for (size_t i = line.size(); i > 0 && line[i - 1] == ' '; --i) w -= advanceOf(line, i - 1);
    float x = boxMin.x;
    if (col == 1) x = (boxMin.x + boxMax.x - w) * 0.5f;
    if (col == 2) x = boxMax.x - w;
    const float baseline = y + ascent_ * k;
    for (size_t i = 0; i < line.size(); ++i) {
      const Glyph* g = Find(line[i]);
      if (!g) continue;
      if (i > 0) x += Kerning(line[i - 1], line[i]) * k;
      if (g->size.x > 0.0f) {
        const glm::vec2 mn(x + g->offset.x * k, baseline + g->offset.y * k);
        out.push_back({mn, mn + g->size * k, g->uv});
      }
      x += g->advance * k;
    }
    y += lineH;
  }
  return out;
}

}  // namespace eng
