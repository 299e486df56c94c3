#include "engine/render/Material.h"

#include <algorithm>
#include <fstream>
#include <list>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/data/Assets.h"

namespace eng {

bool Material::SetTexture(const std::string& slot, Texture* texture) {
  if (slot != "_MainTex") return false;
  mainTexture = texture;
  return true;
}

Texture* Material::GetTexture(const std::string& slot) const {
  return slot == "_MainTex" ? mainTexture : nullptr;
}

struct RenderAssets::Store {
  // Lists keep addresses stable; the asset registry holds plain pointers.
  std::list<Texture> textures;
  std::list<Material> materials;
  std::unordered_map<std::string, Texture*> textureByName;
  std::unordered_map<std::string, Material*> materialByName;
};

RenderAssets& RenderAssets::Instance() {
  static RenderAssets* instance = new RenderAssets();  // process-wide, never freed
  return *instance;
}

RenderAssets::Store& RenderAssets::store() {
  // Made on first use, so assets can be added in code before Load has run.
  if (!store_) store_ = std::make_unique<Store>();
  return *store_;
}

const Bitmap& Texture::image() const {
  if (image_.empty() && def_) MakeTexture(*def_, image_, nullptr);
  return image_;
}

glm::vec4 Texture::mean() const {
  if (!hasMean_) {
    // Made only to be averaged (level thumbnails, dust): the picture does not stay.
    const bool made = !holdsPixels() && def_;
    const Bitmap& img = image();
    double sum[4] = {0, 0, 0, 0};
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4)
      for (size_t k = 0; k < 4; ++k) sum[k] += img.rgba[i + k];
    const double n = std::max<double>(1.0, double(img.rgba.size() / 4)) * 255.0;
    mean_ = img.rgba.empty() ? glm::vec4(1.0f)
                             : glm::vec4(float(sum[0] / n), float(sum[1] / n), float(sum[2] / n),
                                         float(sum[3] / n));
    hasMean_ = true;
    if (made) image_ = Bitmap();
  }
  return mean_;
}

void Texture::ReleasePixels() const {
  if (!def_) return;
  mean();
  image_ = Bitmap();
}

Texture* RenderAssets::AddTexture(std::string name, TextureDef def) {
  Store& s = store();
  s.textures.push_back(Texture::FromDef(name, std::move(def)));
  Texture* t = &s.textures.back();
  s.textureByName[name] = t;
  data::AssetRegistry::Register("texture", name, t);
  return t;
}

Texture* RenderAssets::AddTexture(std::string name, Bitmap image) {
  Store& s = store();
  // `name` is copied, not moved, because the map and the registry below still need it.
  s.textures.emplace_back(name, std::move(image));
  Texture* t = &s.textures.back();
  // A repeated name points the map at the newest texture; the earlier one stays in the list, so
  // pointers already handed out to it still work.
  s.textureByName[name] = t;
  data::AssetRegistry::Register("texture", name, t);
  return t;
}

Material* RenderAssets::AddMaterial(std::string name) {
  Store& s = store();
  s.materials.emplace_back(name);
  Material* m = &s.materials.back();
  s.materialByName[name] = m;
  data::AssetRegistry::Register("material", name, m);
  return m;
}

Material* RenderAssets::FindOrAddMaterial(const std::string& name, Color color,
                                          const char* texture) {
  if (Material* m = FindMaterial(name)) return m;
  Material* m = AddMaterial(name);
  m->color = color;
  if (texture) m->mainTexture = FindTexture(texture);
  return m;
}

Texture* RenderAssets::FindTexture(const std::string& name) {
  Load();
  auto it = store().textureByName.find(name);
  return it == store().textureByName.end() ? nullptr : it->second;
}

Material* RenderAssets::FindMaterial(const std::string& name) {
  Load();
  auto it = store().materialByName.find(name);
  return it == store().materialByName.end() ? nullptr : it->second;
}

namespace {

using Json = nlohmann::json;

bool ReadColour(const Json& j, glm::vec4& out) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    // Components are written as they are checked, so after a failure `out` may be half changed;
    // callers drop the entry in that case.
    out[static_cast<int>(i)] = j[i].get<float>();
  }
  if (j.size() == 3) out.a = 1.0f;
  return true;
}

Json ReadJson(const std::string& path, bool& present) {
  std::string text;
  // An empty result means the read worked. Otherwise the opening words of the message tell a
  // missing file from a damaged one, so the test below depends on ReadContentFile's wording.
  const std::string why = ReadContentFile(path, text);
  // Present but unreadable (a pipe, too large) reads as damaged, not as missing.
  present = !why.starts_with("no file ");
  if (!why.empty()) return present ? Json(nlohmann::json::value_t::discarded) : Json();
  // Exceptions are off: malformed text comes back as a discarded value, which Load tests for.
  return Json::parse(text, nullptr, false);
}

}  // namespace

void RenderAssets::Load() {
  if (loaded_) return;
  loaded_ = true;
  bool present = false;
  const std::string texPath = ContentPath("render/textures.json");
  const Json tex = ReadJson(texPath, present);
  if (present && (tex.is_discarded() || !tex.is_object())) {
    Log::Error(texPath + ": not a JSON object; no named textures");
  } else if (present) {
    for (auto it = tex.begin(); it != tex.end(); ++it) {
      const Json& t = it.value();
      TextureDef desc;
      std::string error;
      const std::string where = texPath + ": texture '" + it.key() + "'";
      if (!t.is_object()) {
        Log::Error(where + ": expected an object");
        continue;
      }
      desc.kind = t.value("kind", std::string("solid"));
      if ((t.contains("a") && !ReadColour(t["a"], desc.a)) ||
          (t.contains("b") && !ReadColour(t["b"], desc.b))) {
        Log::Error(where + ", field \"a\"/\"b\": expected [r, g, b] or [r, g, b, a]");
        continue;
      }
      desc.size = t.value("size", desc.size);
      desc.count = t.value("count", desc.count);
      desc.vertical = t.value("vertical", desc.vertical);
      desc.scale = t.value("scale", desc.scale);
      desc.seed = t.value("seed", desc.seed);
      if (!CheckTextureDef(desc, &error)) {
        Log::Error(where + ": " + error);
        continue;
      }
      AddTexture(it.key(), std::move(desc))->smooth = t.value("smooth", true);
    }
  }
  const std::string matPath = ContentPath("render/materials.json");
  const Json mat = ReadJson(matPath, present);
  if (present && (mat.is_discarded() || !mat.is_object())) {
    Log::Error(matPath + ": not a JSON object; no named materials");
  } else if (present) {
    for (auto it = mat.begin(); it != mat.end(); ++it) {
      const Json& m = it.value();
      const std::string where = matPath + ": material '" + it.key() + "'";
      glm::vec4 c(1.0f);
      if (!m.is_object() || (m.contains("color") && !ReadColour(m["color"], c))) {
        Log::Error(where + ", field \"color\": expected [r, g, b] or [r, g, b, a]");
        continue;
      }
      Texture* t = nullptr;
      if (m.contains("texture")) {
        const std::string tn = m["texture"].is_string() ? m["texture"].get<std::string>() : "";
        auto found = store().textureByName.find(tn);
        if (found == store().textureByName.end()) {
          Log::Error(where + ", field \"texture\": no texture named '" + tn + "'");
        } else {
          t = found->second;
        }
      }
      Material* made = AddMaterial(it.key());
      made->color = Color{c.r, c.g, c.b, c.a};
      made->mainTexture = t;
      made->tileSize = std::max(0.0f, m.value("tile", 0.0f));
    }
  }
}

}  // namespace eng
