/*
 * Builds RGBA8 pictures in memory and fills them with solid colours, stripes, checks or tiling
 * noise. MakeTexture checks a description and hands it to one generator; the patterned ones work
 * out a colour for each pixel and write it through Set. Colours are floats from 0 to 1 for the
 * caller and bytes in the buffer, with PackColour fixing the channel order and the rounding on the
 * way in.
 */
#include "engine/render/Bitmap.h"

#include <algorithm>
#include <cmath>

namespace eng {

Bitmap::Bitmap(int w, int h, glm::vec4 fill) : width(w), height(h) {
  // A negative side counts as 0 here, so the buffer is empty while width and height keep the
  // values given.
  rgba.resize(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 4);
  const uint32_t packed = PackColour(fill);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = packed & 0xff;
    rgba[i + 1] = (packed >> 8) & 0xff;
    rgba[i + 2] = (packed >> 16) & 0xff;
    rgba[i + 3] = (packed >> 24) & 0xff;
  }
}

// Unlike Set, this does not check the position: x and y must lie inside the picture.
glm::vec4 Bitmap::At(int x, int y) const {
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return glm::vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
}

void Bitmap::Set(int x, int y, glm::vec4 c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  const uint32_t p = PackColour(c);
  rgba[i] = p & 0xff;
  rgba[i + 1] = (p >> 8) & 0xff;
  rgba[i + 2] = (p >> 16) & 0xff;
  rgba[i + 3] = (p >> 24) & 0xff;
}

void Bitmap::Blit(const Bitmap& src, int x0, int y0) {
  for (int y = 0; y < src.height; ++y) {
    const int ty = y0 + y;
    if (ty < 0 || ty >= height) continue;
    for (int x = 0; x < src.width; ++x) {
      const int tx = x0 + x;
      if (tx < 0 || tx >= width) continue;
      const size_t s = (static_cast<size_t>(y) * static_cast<size_t>(src.width) + static_cast<size_t>(x)) * 4;
      const size_t d = (static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx)) * 4;
      std::copy_n(&src.rgba[s], 4, &rgba[d]);
    }
  }
}

// Red sits in the lowest byte and alpha in the highest. Values are clamped, then rounded: (1, 0.5,
// 0, 1) gives 255, 128, 0, 255 and packs to 0xFF0080FF.
uint32_t PackColour(glm::vec4 c) {
  auto ch = [](float v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return ch(c.r) | (ch(c.g) << 8) | (ch(c.b) << 16) | (ch(c.a) << 24);
}

glm::vec4 UnpackColour(uint32_t p) {
  return glm::vec4(p & 0xff, (p >> 8) & 0xff, (p >> 16) & 0xff, (p >> 24) & 0xff) / 255.0f;
}

Bitmap MakeSolid(glm::vec4 colour, int size) { return Bitmap(size, size, colour); }

Bitmap MakeStripes(glm::vec4 a, glm::vec4 b, int count, bool vertical, int size) {
  Bitmap img(size, size);
  count = std::max(count, 1);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int t = vertical ? x : y;
      // Each count is a pair of bands: 8 over 64 pixels makes 16 bands of 4 pixels, so pixel 5
      // falls in band 1 and takes b.
      const int band = t * count * 2 / size;
      img.Set(x, y, (band % 2 == 0) ? a : b);
    }
  }
  return img;
}

Bitmap MakeChecker(glm::vec4 a, glm::vec4 b, int cells, int size) {
  Bitmap img(size, size);
  cells = std::max(cells, 1);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Here the number counts single cells: 8 over 64 pixels gives 8-pixel cells, and (9, 0)
      // lands in cell (1, 0), which takes b.
      const int cx = x * cells / size, cy = y * cells / size;
      img.Set(x, y, ((cx + cy) % 2 == 0) ? a : b);
    }
  }
  return img;
}

namespace {

// Hashes a lattice point to a fixed value from 0 to 1. Both coordinates wrap first, so with period
// 8 point 8 equals point 0 and -1 equals 7; this makes the noise tile.
float Lattice(int x, int y, int period, uint32_t seed) {
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// Flat at 0 and 1, so neighbouring cells meet without a visible crease.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

Bitmap MakeNoise(glm::vec4 a, glm::vec4 b, float scale, uint32_t seed, int size) {
  Bitmap img(size, size);
  // Only a whole number of cells repeats without a seam, so the scale is rounded: 2.6 gives 3.
  const int period = std::max(1, static_cast<int>(std::lround(scale)));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Two octaves of value noise on a lattice that repeats across the picture.
      float v = 0.0f, amp = 0.65f;
      int p = period;
      // The second octave has cells half as wide. The weights 0.65 and 0.35 add up to 1, which
      // keeps v within 0 to 1 apart from float rounding.
      for (int oct = 0; oct < 2; ++oct, p *= 2, amp = 0.35f) {
        const float fx = static_cast<float>(x) * static_cast<float>(p) / static_cast<float>(size);
        const float fy = static_cast<float>(y) * static_cast<float>(p) / static_cast<float>(size);
        const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
        const float tx = Smooth(fx - static_cast<float>(ix)), ty = Smooth(fy - static_cast<float>(iy));
        const float top = glm::mix(Lattice(ix, iy, p, seed + static_cast<uint32_t>(oct)),
                                   Lattice(ix + 1, iy, p, seed + static_cast<uint32_t>(oct)), tx);
        const float bottom = glm::mix(Lattice(ix, iy + 1, p, seed + static_cast<uint32_t>(oct)),
                                      Lattice(ix + 1, iy + 1, p, seed + static_cast<uint32_t>(oct)), tx);
        v += amp * glm::mix(top, bottom, ty);
      }
      img.Set(x, y, glm::mix(a, b, std::clamp(v, 0.0f, 1.0f)));
    }
  }
  return img;
}

bool MakeTexture(const TextureSpec& desc, Bitmap& out, std::string* error) {
  // The bound comes before the patterned generators, which divide by size; at 2048 the pixels take
  // 16 MiB.
  if (desc.size < 1 || desc.size > 2048) {
    if (error) *error = "texture size " + std::to_string(desc.size) + " is outside 1..2048";
    return false;
  }
  if (desc.kind == "solid") out = MakeSolid(desc.a, desc.size);
  else if (desc.kind == "stripes") out = MakeStripes(desc.a, desc.b, desc.count, desc.vertical, desc.size);
  else if (desc.kind == "checker") out = MakeChecker(desc.a, desc.b, desc.count, desc.size);
  else if (desc.kind == "noise") out = MakeNoise(desc.a, desc.b, desc.scale, desc.seed, desc.size);
  else {
    if (error) *error = "unknown texture kind \"" + desc.kind + "\" (solid, stripes, checker, noise)";
    return false;
  }
  return true;
}

}  // namespace eng
