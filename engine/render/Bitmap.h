#pragma once
// RGBA8 pictures on the CPU and the procedural texture generators (solid, stripes,
// checker, noise, and surfaces: planks, stone, sand, snow, metal, neon). The renderer uploads them;
// tests and the sprite generator read them.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, top row first

  Bitmap() = default;
  Bitmap(int w, int h, glm::vec4 fill = glm::vec4(0.0f));
  bool empty() const { return width <= 0 || height <= 0; }
  glm::vec4 At(int x, int y) const;
  void Set(int x, int y, glm::vec4 colour);
  // Writes `src` at (x, y) without blending; parts outside are clipped.
  void Blit(const Bitmap& src, int x, int y);
};

uint32_t PackColour(glm::vec4 c);
glm::vec4 UnpackColour(uint32_t rgba);

// A procedural texture description as scenes and vehicles write it.
struct TextureDef {
  std::string kind =
      "solid";  // solid | stripes | checker | noise | planks | stone | sand | snow | metal | neon
  glm::vec4 a{1.0f};
  glm::vec4 b{0.0f, 0.0f, 0.0f, 1.0f};
  int size = 64;  // square, pixels
  int count = 8;  // stripes or checker cells across
  bool vertical = false;
  float scale = 8.0f;  // noise features across
  uint32_t seed = 1;
};

Bitmap MakeSolid(glm::vec4 colour, int size = 4);
Bitmap MakeStripes(glm::vec4 a, glm::vec4 b, int count, bool vertical, int size = 64);
Bitmap MakeChecker(glm::vec4 a, glm::vec4 b, int cells, int size = 64);
// Smooth value noise that tiles across the picture's edges.
Bitmap MakeNoise(glm::vec4 a, glm::vec4 b, float scale, uint32_t seed, int size = 64);
// Surfaces for track, pillars and scenery; all tile across their edges. `a` is the light
// tone, `b` the dark one (seams, mortar, grain).
Bitmap MakePlanks(glm::vec4 a, glm::vec4 b, int boards, uint32_t seed, int size = 128);
Bitmap MakeStone(glm::vec4 a, glm::vec4 b, int rows, uint32_t seed, int size = 128);
Bitmap MakeSand(glm::vec4 a, glm::vec4 b, uint32_t seed, int size = 128);
Bitmap MakeSnow(glm::vec4 a, glm::vec4 b, uint32_t seed, int size = 128);
Bitmap MakeMetal(glm::vec4 a, glm::vec4 b, int panels, uint32_t seed, int size = 128);
// Dark panels between glowing lines of `a`: their alpha is 0, which the lit shader draws
// as light of their own.
Bitmap MakeNeon(glm::vec4 a, glm::vec4 b, int cells, uint32_t seed, int size = 128);
// False with a message for an unknown kind or a size out of 1..2048.
bool CheckTextureDef(const TextureDef& desc, std::string* error);
// Builds from a description; false with CheckTextureDef's message.
bool MakeTexture(const TextureDef& desc, Bitmap& out, std::string* error);

}  // namespace eng
