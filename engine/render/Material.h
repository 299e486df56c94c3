#pragma once
// Textures and materials as assets. A Texture holds its picture on the CPU (or the
// description it is made from) and rises in version when changed, so the renderer
// re-uploads it; a Material has a name, a colour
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
  // Built from its description when first asked for, so a level's textures are the only
  // ones made; once the renderer holds a copy the pixels may go (ReleasePixels) and are
  // made again if a new renderer asks.
  static Texture FromDef(std::string name, TextureDef def) {
    Texture t;
    t.name_ = std::move(name);
    t.def_ = std::make_unique<TextureDef>(std::move(def));
    return t;
  }
  const std::string& name() const { return name_; }
  const Bitmap& image() const;
  int width() const { return image().width; }
  int height() const { return image().height; }
  // The picture's mean colour, kept when its pixels go.
  glm::vec4 mean() const;
  void SetImage(Bitmap image) {
    image_ = std::move(image);
    def_.reset();
    hasMean_ = false;
    ++version_;
  }
  std::uint32_t version() const { return version_; }
  // Lets the pixels go when they can be made again from the description.
  void ReleasePixels() const;
  bool holdsPixels() const { return !image_.empty(); }
  bool smooth = true;
  bool repeat = true;

 private:
  std::string name_;
  mutable Bitmap image_;
  std::unique_ptr<TextureDef> def_;
  mutable glm::vec4 mean_{1.0f};
  mutable bool hasMean_ = false;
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
  Texture* AddTexture(std::string name, TextureDef def);
  Material* AddMaterial(std::string name);
  // A material made in code once and then shared: the one of that name, else a new one of
  // this colour and texture (null: plain).
  Material* FindOrAddMaterial(const std::string& name, Color color, const char* texture = nullptr);

 private:
  RenderAssets() = default;
  struct Store;
  Store& store();
  std::unique_ptr<Store> store_;
  bool loaded_ = false;
};

}  // namespace eng
