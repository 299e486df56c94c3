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

glm::vec4 Bitmap::At(int x, int y) const {
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return glm::vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
}

void Bitmap::Set(int x, int y, glm::vec4 c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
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
      const size_t s =
          (static_cast<size_t>(y) * static_cast<size_t>(src.width) + static_cast<size_t>(x)) * 4;
      const size_t d =
          (static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx)) * 4;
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

Bitmap MakeSolid(glm::vec4 colour, int size) {
  return Bitmap(size, size, colour);
}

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

float Smooth(float t) {
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace

Bitmap MakeNoise(glm::vec4 a, glm::vec4 b, float scale, uint32_t seed, int size) {
  Bitmap img(size, size);
  const int period = std::max(1, static_cast<int>(std::lround(scale)));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Two octaves of value noise on a lattice that repeats across the picture.
      float v = 0.0f, amp = 0.65f;
      int p = period;
      for (int oct = 0; oct < 2; ++oct, p *= 2, amp = 0.35f) {
        const float fx = static_cast<float>(x) * static_cast<float>(p) / static_cast<float>(size);
        const float fy = static_cast<float>(y) * static_cast<float>(p) / static_cast<float>(size);
        const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
        const float tx = Smooth(fx - static_cast<float>(ix)),
                    ty = Smooth(fy - static_cast<float>(iy));
        const float top = glm::mix(Lattice(ix, iy, p, seed + static_cast<uint32_t>(oct)),
                                   Lattice(ix + 1, iy, p, seed + static_cast<uint32_t>(oct)), tx);
        const float bottom =
            glm::mix(Lattice(ix, iy + 1, p, seed + static_cast<uint32_t>(oct)),
                     Lattice(ix + 1, iy + 1, p, seed + static_cast<uint32_t>(oct)), tx);
        v += amp * glm::mix(top, bottom, ty);
      }
      img.Set(x, y, glm::mix(a, b, std::clamp(v, 0.0f, 1.0f)));
    }
  }
  return img;
}

namespace {

// Value noise on a lattice of `period` cells across the picture, tiling at its edges;
// (fx, fy) in cells.
float TileNoise(float fx, float fy, int px, int py, uint32_t seed) {
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const float tx = Smooth(fx - static_cast<float>(ix)), ty = Smooth(fy - static_cast<float>(iy));
  auto at = [&](int x, int y) {
    return Lattice(((x % px) + px) % px, ((y % py) + py) % py, std::max(px, py) * 7 + 1, seed);
  };
  return glm::mix(glm::mix(at(ix, iy), at(ix + 1, iy), tx),
                  glm::mix(at(ix, iy + 1), at(ix + 1, iy + 1), tx), ty);
}

// Noise with `cellsX` by `cellsY` features across a picture of `size`.
float Noise2(int x, int y, int size, int cellsX, int cellsY, uint32_t seed) {
  return TileNoise(float(x) * float(cellsX) / float(size), float(y) * float(cellsY) / float(size),
                   cellsX, cellsY, seed);
}

float Hash01(uint32_t a, uint32_t b) {
  return Lattice(static_cast<int>(a), static_cast<int>(b), 1 << 20, 977u);
}

glm::vec4 Shade(glm::vec4 c, float k) {
  return glm::vec4(glm::clamp(glm::vec3(c) * k, 0.0f, 1.0f), c.a);
}

}  // namespace

Bitmap MakePlanks(glm::vec4 a, glm::vec4 b, int count, uint32_t seed, int size) {
  Bitmap img(size, size);
  count = std::max(count, 1);
  const int board = std::max(2, size / count);
  for (int y = 0; y < size; ++y) {
    const int row = y / board;
    const int inRow = y % board;
    // Each board has its own shade and one butt joint somewhere along it.
    const float tone = Hash01(static_cast<uint32_t>(row), seed);
    const int joint = static_cast<int>(Hash01(static_cast<uint32_t>(row), seed + 5) * float(size));
    for (int x = 0; x < size; ++x) {
      const float grain = Noise2(x, y, size, 2, count * 6, seed) * 0.6f +
                          Noise2(x, y, size, 8, count * 12, seed + 1) * 0.4f;
      glm::vec4 c =
          glm::mix(a, b, std::clamp(0.15f + tone * 0.45f + (grain - 0.5f) * 0.7f, 0.0f, 1.0f));
      const int dj = std::abs(x - joint);
      if (inRow == 0 || inRow == board - 1 || std::min(dj, size - dj) == 0)
        c = Shade(b, 0.45f);
      else if (inRow == 1)
        c = Shade(c, 1.12f);  // the lit edge of the board
      else if (inRow == board - 2)
        c = Shade(c, 0.8f);  // the edge in shade
      // Nails beside the joint.
      if ((std::min(dj, size - dj) == 3) && (inRow == board / 4 || inRow == board - 1 - board / 4))
        c = Shade(b, 0.35f);
      img.Set(x, y, c);
    }
  }
  return img;
}

Bitmap MakeStone(glm::vec4 a, glm::vec4 b, int rows, uint32_t seed, int size) {
  Bitmap img(size, size);
  rows = std::max(rows, 1);
  const int h = std::max(3, size / rows), w = h * 2;
  for (int y = 0; y < size; ++y) {
    const int row = y / h, inRow = y % h;
    const int shift = (row % 2) * (w / 2);
    for (int x = 0; x < size; ++x) {
      const int xs = (x + shift) % size;
      const int col = xs / w, inCol = xs % w;
      const float tone = Hash01(static_cast<uint32_t>(row * 31 + col), seed);
      const float n =
          Noise2(x, y, size, 16, 16, seed) * 0.6f + Noise2(x, y, size, 32, 32, seed + 3) * 0.4f;
      glm::vec4 c = glm::mix(a, b, std::clamp(tone * 0.5f + (n - 0.5f) * 0.6f, 0.0f, 1.0f));
      if (inRow == 0 || inCol == 0)
        c = Shade(b, 0.55f);  // mortar
      else if (inRow == 1 || inCol == 1)
        c = Shade(c, 1.15f);
      else if (inRow == h - 1 || inCol == w - 1)
        c = Shade(c, 0.78f);
      img.Set(x, y, c);
    }
  }
  return img;
}

Bitmap MakeSand(glm::vec4 a, glm::vec4 b, uint32_t seed, int size) {
  Bitmap img(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float warp = Noise2(x, y, size, 4, 4, seed);
      // Wind ripples: bands bent by the noise, tiling because their count is whole.
      const float ripple =
          0.5f + 0.5f * std::sin((float(y) / float(size) * 12.0f + warp * 1.5f) * 6.2831853f);
      const float grain = Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y) + seed * 4096u);
      const float t = std::clamp(
          ripple * 0.45f + Noise2(x, y, size, 16, 16, seed + 2) * 0.35f + grain * 0.2f, 0.0f, 1.0f);
      img.Set(x, y, glm::mix(a, b, t));
    }
  return img;
}

Bitmap MakeSnow(glm::vec4 a, glm::vec4 b, uint32_t seed, int size) {
  Bitmap img(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float n =
          Noise2(x, y, size, 6, 6, seed) * 0.7f + Noise2(x, y, size, 24, 24, seed + 1) * 0.3f;
      glm::vec4 c = glm::mix(a, b, std::clamp((n - 0.35f) * 1.2f, 0.0f, 1.0f));
      if (Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y) + seed * 4096u) > 0.985f)
        c = glm::vec4(1.0f);  // glints
      img.Set(x, y, c);
    }
  return img;
}

Bitmap MakeMetal(glm::vec4 a, glm::vec4 b, int panels, uint32_t seed, int size) {
  Bitmap img(size, size);
  panels = std::max(panels, 1);
  const int p = std::max(4, size / panels);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int ix = x % p, iy = y % p;
      // Brushed along x: long streaks.
      const float brush =
          Noise2(x, y, size, 2, 48, seed) * 0.6f + Noise2(x, y, size, 4, 96, seed + 1) * 0.4f;
      const float tone = Hash01(static_cast<uint32_t>(x / p), static_cast<uint32_t>(y / p) + seed);
      glm::vec4 c = glm::mix(a, b, std::clamp(brush * 0.5f + tone * 0.3f, 0.0f, 1.0f));
      if (ix == 0 || iy == 0)
        c = Shade(b, 0.5f);
      else if (ix == 1 || iy == 1)
        c = Shade(c, 1.2f);
      const int rx = std::min(ix, p - ix), ry = std::min(iy, p - iy);
      if (rx >= 3 && rx <= 4 && ry >= 3 && ry <= 4) c = Shade(a, 1.25f);  // rivets
      img.Set(x, y, c);
    }
  return img;
}

Bitmap MakeNeon(glm::vec4 a, glm::vec4 b, int count, uint32_t seed, int size) {
  Bitmap img(size, size);
  count = std::max(count, 1);
  const int cell = std::max(4, size / count);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int ix = x % cell, iy = y % cell;
      const int d = std::min({ix, iy, cell - 1 - ix, cell - 1 - iy});
      const float n = Noise2(x, y, size, 8, 8, seed);
      glm::vec4 c = Shade(b, 0.8f + 0.4f * n);
      // Glowing lines (alpha 0 shines) with a soft halo beside them.
      if (d == 0)
        c = glm::vec4(glm::vec3(a), 0.0f);
      else if (d == 1)
        c = glm::vec4(glm::mix(glm::vec3(b), glm::vec3(a), 0.6f), 0.35f);
      else if (d == 2)
        c = glm::vec4(glm::mix(glm::vec3(b), glm::vec3(a), 0.25f), 1.0f);
      img.Set(x, y, c);
    }
  return img;
}

bool CheckTextureDef(const TextureDef& desc, std::string* error) {
  static const char* const kKinds[] = {"solid", "stripes", "checker", "noise", "planks",
                                       "stone", "sand",    "snow",    "metal", "neon"};
  if (desc.size < 1 || desc.size > 2048) {
    if (error) *error = "texture size " + std::to_string(desc.size) + " is outside 1..2048";
    return false;
  }
  if (std::none_of(std::begin(kKinds), std::end(kKinds),
                   [&](const char* k) { return desc.kind == k; })) {
    if (error)
      *error = "unknown texture kind \"" + desc.kind +
               "\" (solid, stripes, checker, noise, planks, stone, sand, snow, metal, neon)";
    return false;
  }
  return true;
}

bool MakeTexture(const TextureDef& desc, Bitmap& out, std::string* error) {
  if (!CheckTextureDef(desc, error)) return false;
  if (desc.kind == "solid")
    out = MakeSolid(desc.a, desc.size);
  else if (desc.kind == "stripes")
    out = MakeStripes(desc.a, desc.b, desc.count, desc.vertical, desc.size);
  else if (desc.kind == "checker")
    out = MakeChecker(desc.a, desc.b, desc.count, desc.size);
  else if (desc.kind == "noise")
    out = MakeNoise(desc.a, desc.b, desc.scale, desc.seed, desc.size);
  else if (desc.kind == "planks")
    out = MakePlanks(desc.a, desc.b, desc.count, desc.seed, desc.size);
  else if (desc.kind == "stone")
    out = MakeStone(desc.a, desc.b, desc.count, desc.seed, desc.size);
  else if (desc.kind == "sand")
    out = MakeSand(desc.a, desc.b, desc.seed, desc.size);
  else if (desc.kind == "snow")
    out = MakeSnow(desc.a, desc.b, desc.seed, desc.size);
  else if (desc.kind == "metal")
    out = MakeMetal(desc.a, desc.b, desc.count, desc.seed, desc.size);
  else if (desc.kind == "neon")
    out = MakeNeon(desc.a, desc.b, desc.count, desc.seed, desc.size);
  else
    return false;  // CheckTextureDef knows every kind above
  return true;
}

}  // namespace eng
