#pragma once
// Our own interface sprites (rounded panels and buttons, icons, avatars, lock, coin),
// rasterised from shape lists in content/sprites/sprites.json into one atlas picture.
// Sprites with a border draw nine-sliced so panels stretch without blurring corners.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bitmap.h"

namespace eng {

struct SpriteFrame {
  Vec4 uv{0, 0, 1, 1};  // u0 v0 u1 v1 in the atlas
  Vec2 size{0, 0};      // pixels
  float border = 0.0f;  // nine-slice border, pixels (0: stretch the whole sprite)
};

class SpriteAtlas {
 public:
  // Reads the shape file and rasterises every sprite; bad entries are reported with the
  // file, the sprite and the field, and left out. Returns false when the file is unusable.
  bool Load(const std::string& path, std::string* error);
  const SpriteFrame* Find(const std::string& name) const;
  const Bitmap& atlas() const { return atlas_; }
  std::vector<std::string> names() const;
  // The picture may go once the renderer holds its copy, and come back (from the atlas
  // cache, or drawn again) when a new renderer needs it; the frames stay.
  void ReleasePixels();
  bool EnsurePixels();
  // A white pixel's uv, for plain rectangles that share the sprite batch.
  Vec2 whiteUv() const { return white_; }

 private:
  // The atlas built from the same shapes before, out of the atlas cache.
  bool ReadBuilt(uint64_t key);
  void WriteBuilt(uint64_t key) const;

  Bitmap atlas_;
  bool released_ = false;
  std::string path_;
  Vec2 white_{0, 0};
  std::unordered_map<std::string, SpriteFrame> frames_;
};

}  // namespace eng
