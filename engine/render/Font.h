#pragma once
// TrueType text as a distance-field atlas (one size serves every size, and outlines come
// free), and the layout of a string in a box: alignment, wrapping, line spacing.
// CPU only; the renderer uploads the one-channel `distances()` picture.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

struct Glyph {
  glm::vec2 offset{0.0f};  // from the pen on the baseline to the quad's top-left, atlas px
  glm::vec2 size{0.0f};    // quad size, atlas px
  glm::vec4 uv{0.0f};      // u0 v0 u1 v1
  float advance = 0.0f;
};

enum class TextAlign {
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

// By its usual name ("MiddleCenter", ...); false when unknown.
bool ParseTextAlign(std::string_view name, TextAlign& out);

struct GlyphQuad {
  glm::vec2 min, max;  // pixels, y down
  glm::vec4 uv;
};

class Font {
 public:
  // Rasterises printable ASCII and Latin-1 at `pixelHeight`, or takes the atlas built
  // from the same file before out of the atlas cache. False with a message when the file
  // cannot be read or is not a font.
  bool Load(const std::string& path, float pixelHeight, std::string* error);
  bool loaded() const { return loaded_; }
  // The distance field, one byte a pixel (128 on the glyph edge), rows top first.
  const std::vector<uint8_t>& distances() const { return distances_; }
  int atlasWidth() const { return atlasWidth_; }
  int atlasHeight() const { return atlasHeight_; }
  float pixelHeight() const { return pixelHeight_; }
  // Outline width per pixel of distance, in the atlas's 0..1 distance units.
  float distancePerPixel() const { return distancePerPixel_; }

  // The distance field may go once the renderer holds its copy, and come back (from the
  // atlas cache, or built again) when a new renderer needs it; glyphs and metrics stay.
  void ReleasePixels();
  bool EnsurePixels();

  const Glyph* Find(uint32_t codepoint) const;
  float lineHeight() const { return lineHeight_; }
  float ascent() const { return ascent_; }
  float Kerning(uint32_t a, uint32_t b) const;

  // Lays out UTF-8 text inside [boxMin, boxMax] at `size` pixels. Wrapping breaks at
  // spaces (a word longer than a line is broken where it overflows); explicit "\n" breaks.
  std::vector<GlyphQuad> Layout(std::string_view utf8, float size, glm::vec2 boxMin,
                                glm::vec2 boxMax, TextAlign align, bool wrap,
                                float lineSpacing = 1.0f) const;
  // Width of one line of text at `size` (no wrapping).
  float MeasureWidth(std::string_view utf8, float size) const;

 private:
  void Build(const void* fontInfo, float pixelHeight);
  bool ReadPayload(const std::vector<uint8_t>& payload);
  bool ReadBuilt(const std::string& name, uint64_t key);
  void WriteBuilt(const std::string& name, uint64_t key) const;

  bool loaded_ = false;
  bool released_ = false;
  std::string path_;
  std::vector<uint8_t> distances_;
  int atlasWidth_ = 0, atlasHeight_ = 0;
  float pixelHeight_ = 0.0f;
  float lineHeight_ = 0.0f;
  float ascent_ = 0.0f;
  float distancePerPixel_ = 0.0f;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  std::shared_ptr<const uint8_t> file_;  // the font file, mapped
  size_t fileSize_ = 0;
  std::vector<uint8_t> info_;  // stbtt_fontinfo kept opaque here
  float scale_ = 1.0f;
};

// Decodes UTF-8; invalid bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace eng
