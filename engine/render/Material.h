#pragma once
// Textures and materials as assets. A Texture holds its picture on the CPU and rises in
// version when changed, so the renderer re-uploads it; a Material has a name, a colour
// and a main texture. Named ones come from content/render/textures.json and
// materials.json and are found by name through eng::data's asset registry.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Bitmap.h"

namespace eng {

class Texture {
 public:
  Texture() = default;
  Texture(std::string name, Bitmap image) : name_(std::move(name)), image_(std::move(image)) {}
  const std::string& name() const { return name_; }
  const Bitmap& image() const { return image_; }
  int width() const { return image_.width; }
  int height() const { return image_.height; }
  void SetImage(Bitmap image) {
    image_ = std::move(image);
    ++version_;
  }
  std::uint32_t version() const { return version_; }
  bool smooth = true;
  bool repeat = true;

 private:
  std::string name_;
  Bitmap image_;
  std::uint32_t version_ = 1;
};

class Material {
 public:
  Material() = default;
  explicit Material(std::string name) : name(std::move(name)) {}

  std::string name;
  Color color{1, 1, 1, 1};
  // Not owned: textures live in the asset store or with whoever made them.
  Texture* mainTexture = nullptr;
  // Metres one repeat of the texture covers, laid on each face by its size on the object
  // (so pieces of any length keep the same planks); 0 uses the mesh's own coordinates.
  float tileSize = 0.0f;

  // "_MainTex" is the only texture slot; other names are ignored with false.
  bool SetTexture(const std::string& slot, Texture* texture);
  Texture* GetTexture(const std::string& slot) const;
  void SetColor(const Color& c) { color = c; }
};

// Owns the named textures and materials read from content/render/ and makes them
// findable by name. Load() is idempotent; bad entries are reported with the file, the
// entry and the field, and skipped.
class RenderAssets {
 public:
  static RenderAssets& Instance();
  void Load();
  Texture* FindTexture(const std::string& name);
  Material* FindMaterial(const std::string& name);
  // Adds an asset made in code (it becomes findable by name).
  Texture* AddTexture(std::string name, Bitmap image);
  Material* AddMaterial(std::string name);

 private:
  RenderAssets() = default;
  struct Store;
  Store& store();
  std::unique_ptr<Store> store_;
  bool loaded_ = false;
};

}  // namespace eng
