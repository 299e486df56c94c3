#include "engine/render/RenderSystem.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/UiPainter.h"

namespace eng {
namespace {

Vec4 ToVec(const Color& c) {
  return Vec4(c.r, c.g, c.b, c.a);
}
Vec3 ToVec3(const Color& c) {
  return Vec3(c.r, c.g, c.b);
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares UiPainter,
// and unique_ptr needs the full type to destroy it.
RenderSystem::RenderSystem() : painter_(std::make_unique<UiPainter>(*this)) {}
RenderSystem::~RenderSystem() = default;

void RenderSystem::SetRenderer(GlRenderer* renderer, std::function<void(int&, int&)> drawableSize) {
  renderer_ = renderer;
  drawableSize_ = std::move(drawableSize);
  // Handles belong to the renderer that made them. The cachedParts_ pointers into meshes_ end here
  // too; the raised generation makes Draw() look them up again before use.
  textures_.clear();
  meshes_.clear();
  ++generation_;
}

void RenderSystem::AddOverlay(int layer, Painter painter, std::string key) {
  if (!key.empty()) std::erase_if(overlays_, [&](const Overlay& o) { return o.key == key; });
  overlays_.push_back({layer, std::move(painter), std::move(key)});
  std::stable_sort(overlays_.begin(), overlays_.end(),
                   [](const Overlay& a, const Overlay& b) { return a.layer < b.layer; });
}

bool RenderSystem::HasOverlay(const std::string& key) const {
  return std::any_of(overlays_.begin(), overlays_.end(),
                     [&](const Overlay& o) { return o.key == key; });
}

UiPainter& RenderSystem::painter() {
  return *painter_;
}

void RenderSystem::PaintOverlays(int width, int height) {
  painter_->Begin(width, height);
  for (Overlay& o : overlays_) o.paint(*painter_);
}

void RenderSystem::RequestCapture(Bitmap* out, bool* done) {
  // Only the pointers are stored, so both targets must live until a Draw() reaches the read-back;
  // one that returns early leaves the request pending. A second request before then replaces the
  // first.
  captureOut_ = out;
  captureDone_ = done;
}

const RenderStats& RenderSystem::stats() const {
  static const RenderStats kNone;
  return renderer_ ? renderer_->stats() : kNone;
}

TextureHandle RenderSystem::TextureFor(const Texture* texture) {
  if (!texture) return 0;
  // Up to date in the renderer: the pixels need not be made again.
  if (const auto it = textures_.find(texture);
      it != textures_.end() && it->second.handle != 0 && it->second.version == texture->version())
    return it->second.handle;
  const TextureHandle handle = TextureFor(texture->image(), texture, texture->version());
  if (handle) texture->ReleasePixels();
  return handle;
}

TextureHandle RenderSystem::TextureFor(const Bitmap& image, const void* key, uint32_t version,
                                       bool mipmaps) {
  if (!renderer_) return 0;
  if (image.empty()) {
    // Once uploaded, the picture may be gone: the handle stands.
    const auto it = textures_.find(key);
    return it != textures_.end() ? it->second.handle : 0;
  }
  TextureSlot& slot = textures_[key];
  if (slot.handle == 0) {
    slot.handle = renderer_->CreateTexture(image, true, mipmaps, mipmaps);
    slot.version = version;
  } else if (slot.version != version) {
    renderer_->UpdateTexture(slot.handle, image);
    slot.version = version;
  }
  return slot.handle;
}

bool RenderSystem::HasTexture(const void* key) const {
  const auto it = textures_.find(key);
  return it != textures_.end() && it->second.handle != 0;
}

TextureHandle RenderSystem::AlphaTextureFor(const std::vector<uint8_t>& pixels, int width,
                                            int height, const void* key) {
  if (!renderer_) return 0;
  // Once uploaded, the pixels may be gone: the handle stands.
  if (const auto it = textures_.find(key); it != textures_.end() && it->second.handle != 0)
    return it->second.handle;
  if (pixels.empty()) return 0;
  TextureSlot& slot = textures_[key];
  slot.handle = renderer_->CreateAlphaTexture(width, height, pixels.data());
  return slot.handle;
}

bool LoadModel(const std::string& name, std::vector<std::pair<MeshGeometry, int>>& out,
               std::string* error) {
  out.clear();
  const std::string path = ContentPath("models/" + name + ".model.json");
  std::string text;
  if (std::string why = ReadContentFile(path, text); !why.empty()) {
    if (error)
      *error = why.starts_with("no file ")
                   ? "no mesh or model named '" + name +
                         "' (primitives: box, wedge, cylinder, sphere, plane, quad)"
                   : "model '" + name + "' cannot be read: " + why;
    return false;
  }
  const auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("parts") ||
      !doc["parts"].is_array()) {
    if (error) *error = path + ": expected an object with a \"parts\" list";
    return false;
  }
  std::vector<std::pair<MeshGeometry, int>> slots;
  int index = 0;
  for (const auto& p : doc["parts"]) {
    const std::string where = path + ": part " + std::to_string(index++);
    auto vec = [&](const char* key, Vec3 fallback, Vec3& v) {
      if (!p.contains(key)) {
        v = fallback;
        return true;
      }
      const auto& a = p[key];
      if (!a.is_array() || a.size() != 3 || !a[0].is_number() || !a[1].is_number() ||
          !a[2].is_number())
        return false;
      v = Vec3(a[0].get<float>(), a[1].get<float>(), a[2].get<float>());
      return true;
    };
    Vec3 pos, rot, scale;
    MeshGeometry part;
    if (!p.is_object() || !MakePrimitive(p.value("mesh", std::string()), part)) {
      if (error) *error = where + ", field \"mesh\": expected a primitive name";
      return false;
    }
    if (!vec("position", Vec3(0), pos) || !vec("rotation", Vec3(0), rot) ||
        !vec("scale", Vec3(1), scale)) {
      if (error) *error = where + ": position, rotation and scale are [x, y, z]";
      return false;
    }
    const int slot = p.value("slot", 0);
    if (slot < 0 || slot > 15) {
      if (error) *error = where + ", field \"slot\": expected 0..15";
      return false;
    }
    const Mat4 m = glm::translate(Mat4(1), pos) * glm::mat4_cast(EulerToQuat(rot)) *
                   glm::scale(Mat4(1), scale);
    auto it =
        std::find_if(slots.begin(), slots.end(), [&](const auto& s) { return s.second == slot; });
    if (it == slots.end()) {
      slots.emplace_back(MeshGeometry{}, slot);
      it = slots.end() - 1;
    }
    AppendMesh(it->first, part, m);
  }
  out = std::move(slots);
  return true;
}

namespace {
std::unordered_map<std::string, MeshBuilder>& MeshBuilders() {
  static std::unordered_map<std::string, MeshBuilder> builders;
  return builders;
}
}  // namespace

void RegisterMeshBuilder(const std::string& name, MeshBuilder build) {
  MeshBuilders()[name] = std::move(build);
}
bool HasMeshBuilder(const std::string& name) {
  return MeshBuilders().count(name) > 0;
}
std::vector<std::pair<MeshGeometry, int>> BuildRegisteredMesh(const std::string& name) {
  const auto it = MeshBuilders().find(name);
  return it == MeshBuilders().end() ? std::vector<std::pair<MeshGeometry, int>>{} : it->second();
}

const std::vector<std::pair<MeshHandle, int>>& RenderSystem::MeshFor(const std::string& name) {
  auto it = meshes_.find(name);
  if (it != meshes_.end()) return it->second;
  std::vector<std::pair<MeshHandle, int>> handles;
  MeshGeometry prim;
  if (MakePrimitive(name, prim)) {
    handles.emplace_back(renderer_->CreateMesh(prim), 0);
  } else if (HasMeshBuilder(name)) {
    for (auto& [data, slot] : BuildRegisteredMesh(name))
      handles.emplace_back(renderer_->CreateMesh(data), slot);
  } else {
    std::vector<std::pair<MeshGeometry, int>> parts;
    std::string error;
    if (LoadModel(name, parts, &error)) {
      for (auto& [data, slot] : parts) handles.emplace_back(renderer_->CreateMesh(data), slot);
    } else {
      Log::Error("MeshRenderer: " + error);
    }
  }
  return meshes_.emplace(name, std::move(handles)).first->second;
}

void RenderSystem::Draw() {
  if (!renderer_ || (drawOnlyForCapture_ && !captureOut_)) return;
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return;
  int w = 0, h = 0;
  if (drawableSize_) drawableSize_(w, h);
  if (w <= 0 || h <= 0) return;
  const auto t0 = std::chrono::steady_clock::now();
  renderer_->BeginFrame(w, h);

  // One walk over the active scene collects what this frame draws.
  Environment env;
  RenderSettings* settings = nullptr;
  Light* light = nullptr;
  renderers_.clear();
  particleSystems_.clear();
  cameras_.clear();
  batches_.clear();
  // The registry of what draws, in hierarchy order, walked again only when objects or
  // components came or went; which of them are switched on is read each frame.
  Registry& reg = registry_;
  if (reg.engine != engine || reg.version != engine->structureVersion()) {
    reg = Registry{};
    reg.engine = engine;
    reg.version = engine->structureVersion();
    engine->ForEachObject(
        [&](GameObject& go) {
          for (const auto& c : go.components()) {
            Component* comp = c.get();
            if (auto* mr = dynamic_cast<MeshRenderer*>(comp))
              reg.renderers.push_back(mr);
            else if (auto* ps = dynamic_cast<ParticleSystem*>(comp))
              reg.particles.push_back(ps);
            else if (auto* cam = dynamic_cast<Camera*>(comp))
              reg.cameras.push_back(cam);
            else if (auto* l = dynamic_cast<Light*>(comp))
              reg.lights.push_back(l);
            else if (auto* mb = dynamic_cast<MeshBatch*>(comp))
              reg.batches.push_back(mb);
            else if (auto* rs = dynamic_cast<RenderSettings*>(comp))
              reg.settings.push_back(rs);
          }
        },
        true);
  }
  auto live = [](const Component* c) { return c->gameObject().activeInHierarchy(); };
  for (MeshRenderer* mr : reg.renderers)
    if (mr->enabled() && live(mr)) renderers_.push_back(mr);
  for (ParticleSystem* ps : reg.particles)
    if (ps->particleCount() > 0 && live(ps)) particleSystems_.push_back(ps);
  for (Camera* cam : reg.cameras)
    if (cam->enabled() && live(cam)) cameras_.push_back(cam);
  for (Light* l : reg.lights)
    if (l->enabled() && live(l)) {
      light = l;
      break;
    }
  for (MeshBatch* mb : reg.batches)
    if (mb->enabled() && live(mb)) batches_.push_back(mb);
  for (RenderSettings* rs : reg.settings)
    if (live(rs)) {
      settings = rs;
      break;
    }
  if (settings) {
    env.skyTop = ToVec3(settings->skyTop);
    env.skyHorizon = ToVec3(settings->skyHorizon);
    env.skyBottom = ToVec3(settings->skyBottom);
    env.ambient = ToVec3(settings->ambient);
    env.fogColour = ToVec3(settings->fogColor);
    env.fogStart = settings->fogStart;
    env.fogEnd = settings->fogEnd;
    env.sunColour = ToVec3(settings->sunColor);
    env.cloudColour = ToVec3(settings->cloudColor);
    env.cloudCover = settings->cloudCover;
    env.shadowDistance = settings->shadowDistance;
    env.rim = settings->rim;
  }
  if (light) {
    env.lightDirection = light->transform().forward();
    if (settings && glm::length(settings->lightDirection) > 1e-4f)
      env.lightDirection = glm::normalize(settings->lightDirection);
    env.lightColour = ToVec3(light->color);
    env.lightIntensity = light->intensity;
  }
  std::vector<Camera*>& cameras = cameras_;
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](Camera* a, Camera* b) { return a->depth < b->depth; });

  bool first = true;
  for (Camera* cam : cameras) {
    CameraView view;
    view.position = cam->transform().position();
    view.view = cam->ViewMatrix();
    view.projection = cam->ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h));
    renderer_->BeginScene(view, env, first);
    first = false;
    for (MeshRenderer* mr : renderers_) {
      const Mat4& model = mr->transform().localToWorldMatrix();
      const Vec4 tint = ToVec(mr->color);
      // The resolved submeshes are cached on the renderer until its mesh name or the
      // renderer generation changes: no string look-up per object per frame.
      if (mr->state_->cachedGeneration != generation_ || mr->state_->cachedMesh != mr->mesh) {
        mr->state_->cachedParts = &MeshFor(mr->mesh);
        mr->state_->cachedMesh = mr->mesh;
        mr->state_->cachedGeneration = generation_;
      }
      const auto& parts =
          *static_cast<const std::vector<std::pair<MeshHandle, int>>*>(mr->state_->cachedParts);
      for (const auto& [mesh, slot] : parts) {
        const Material* mat = mr->MaterialAt(static_cast<size_t>(slot));
        const Vec4 colour = tint * (mat ? ToVec(mat->color) : Vec4(1));
        renderer_->Submit(mesh, mat ? TextureFor(mat->mainTexture) : 0, model, colour,
                          mat ? mat->tileSize : 0.0f, mr->castShadows);
      }
    }
    for (MeshBatch* mb : batches_) {
      const Mat4& base = mb->transform().localToWorldMatrix();
      for (MeshBatch::Slot& s : mb->items_) {
        if (s.generation != generation_ || !s.parts) {
          s.parts = &MeshFor(s.item.mesh);
          s.generation = generation_;
        }
        const Mat4 model = base * s.item.local;
        const auto& parts = *static_cast<const std::vector<std::pair<MeshHandle, int>>*>(s.parts);
        for (const auto& [mesh, slot] : parts) {
          const auto& mats = s.item.materials;
          const Material* mat =
              mats.empty() ? nullptr : mats[std::min(static_cast<size_t>(slot), mats.size() - 1)];
          renderer_->Submit(mesh, mat ? TextureFor(mat->mainTexture) : 0, model,
                            mat ? ToVec(mat->color) : Vec4(1), mat ? mat->tileSize : 0.0f,
                            s.item.castShadows);
        }
      }
    }
    for (ParticleSystem* ps : particleSystems_) {
      const ParticleSimulation& sim = ps->simulation();
      for (const Particle& p : sim.particles())
        renderer_->SubmitBillboard(p.position, sim.SizeOf(p), sim.ColourOf(p), sim.StretchOf(p));
    }
    if (debugDraw_ && debugDrawer_) {
      debugDrawer_([this](Vec3 a, Vec3 b, Vec4 c) { renderer_->SubmitLine(a, b, c); });
    }
    renderer_->EndScene();
  }
  if (first) {
    // No camera: still clear to the sky's horizon so the interface has a background.
    CameraView none;
    renderer_->BeginScene(none, env, true);
    renderer_->EndScene();
  }

  PaintOverlays(w, h);
  painter_->Flush();
  if (captureOut_) renderer_->ForceNextFrame();
  const auto t1 = std::chrono::steady_clock::now();
  submitSeconds_ = std::chrono::duration<double>(t1 - t0).count();
  renderer_->EndFrame();
  executeSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();

  if (captureOut_) {
    const bool ok = renderer_->ReadPixels(*captureOut_);
    if (captureDone_) *captureDone_ = ok;
    captureOut_ = nullptr;
    captureDone_ = nullptr;
  }
}

}  // namespace eng
