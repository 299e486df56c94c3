#include "engine/render/RenderComponents.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/SceneFiles.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSimulation.h"

namespace eng {

std::vector<Material*> MeshRenderer::materials() {
  if (state_->own.size() != sharedMaterials.size()) {
    state_->own.clear();
    for (const auto& m : sharedMaterials) {
      state_->own.push_back(m ? std::make_shared<Material>(*m)
                              : std::make_shared<Material>("Default"));
      if (m) state_->own.back()->name = m->name + " (Instance)";
    }
  }
  std::vector<Material*> out;
  for (auto& m : state_->own) out.push_back(m.get());
  return out;
}

const Material* MeshRenderer::MaterialAt(size_t i) const {
  if (i < state_->own.size()) return state_->own[i].get();
  if (i < sharedMaterials.size()) return sharedMaterials[i].get();
  return nullptr;
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  // Scale is left out, so a scaled camera object does not stretch the view.
  const Mat4 world = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(world);
}

float Camera::FieldOfViewFor(float aspect) const {
  if (widthAspect <= 0.0f || aspect <= 0.0f || aspect >= widthAspect) return fieldOfView;
  // The horizontal half-angle of widthAspect, seen through the narrower screen.
  const float halfTan = std::tan(glm::radians(fieldOfView) * 0.5f) * widthAspect / aspect;
  // With the default fields, aspect 1 gives tan(30°) * 1.778 = 1.026 and so about 91.5 degrees;
  // aspect 0.5 would want 128 and is held at 100. The outer max keeps the result from dropping
  // below fieldOfView when maxFieldOfView is smaller.
  const float wanted = glm::degrees(2.0f * std::atan(halfTan));
  return std::max(fieldOfView, std::min(wanted, maxFieldOfView));
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  return glm::perspectiveLH_NO(glm::radians(FieldOfViewFor(aspect)), aspect, nearClipPlane,
                               farClipPlane);
}

Camera* Camera::main() {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  Camera* best = nullptr;
  for (Camera* c : e->FindObjectsOfType<Camera>()) {
    // Strictly greater, so among enabled cameras of equal depth the first one found stays.
    if (c->enabled() && (!best || c->depth > best->depth)) best = c;
  }
  return best;
}

void ParticleSystem::Configure() {
  const ParticleSystemSettings& c = settings;
  ParticleSettings s;
  if (c.preset != "custom" && !ParticlePreset(c.preset, s) && run_->warnedPreset != c.preset) {
    run_->warnedPreset = c.preset;
    Log::Warning("ParticleSystem on " + gameObject().path() + ": unknown preset \"" + c.preset +
                 "\" (blast, confetti, dust, boost, wheel_dust, impact, skid, sparks, flame, "
                 "speed_lines, custom)");
  }
  // A scene may turn looping off; it cannot make a one-shot preset loop.
  s.looping = c.preset == "custom" ? c.looping : (s.looping && c.looping);
  if (c.rateOverTime >= 0.0f) s.rateOverTime = c.rateOverTime;
  if (c.startSize >= 0.0f) s.sizeMin = s.sizeMax = c.startSize;
  if (c.startColor.r >= 0.0f)
    s.colourStart = glm::vec4(c.startColor.r, c.startColor.g, c.startColor.b, c.startColor.a);
  // Each system differs a little, deterministically.
  s.seed = static_cast<uint32_t>(std::hash<std::string>{}(gameObject().path())) | 1u;
  run_->sim.settings() = s;
  run_->configured = true;
}

void ParticleSystem::Awake() {
  Configure();
  run_->sim.SetPosition(transform().position());
  if (settings.playOnAwake) Play();
}

void ParticleSystem::Play() {
  // Fields may have changed since Awake (code sets a settings.preset, then plays).
  Configure();
  run_->sim.SetPosition(transform().position());
  run_->sim.Play();
}

void ParticleSystem::Stop() {
  run_->sim.Stop(false);
}
void ParticleSystem::Clear() {
  run_->sim.Stop(true);
}

void ParticleSystem::Emit(int count) {
  // Covers an Emit() before Awake(). Once configured, changed fields wait for the next Play().
  if (!run_->configured) Configure();
  run_->sim.SetPosition(transform().position());
  run_->sim.Emit(count);
}

void ParticleSystem::EmitAt(Vec3 at, int count, Vec3 carry, Vec4 tint, float scale) {
  if (!run_->configured) Configure();
  run_->sim.EmitAt(at, count, carry, tint, scale);
}

void ParticleSystem::Update() {
  run_->sim.SetPosition(transform().position());
  run_->sim.Simulate(settings.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

namespace {

// The sprite names of content/sprites/sprites.json, read once per content folder, so that
// scene files naming a sprite that does not exist are refused at load.
bool IsSpriteName(std::string_view name) {
  static std::map<std::string, std::set<std::string, std::less<>>> byFile;
  const std::string file = ContentPath("sprites/sprites.json");
  auto it = byFile.find(file);
  if (it == byFile.end()) {
    std::set<std::string, std::less<>> names;
    std::string text;
    ReadContentFile(file, text);  // capped, regular files only; a fault leaves no names
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_object() && doc.contains("sprites") && doc["sprites"].is_object())
      for (auto s = doc["sprites"].begin(); s != doc["sprites"].end(); ++s) names.insert(s.key());
    it = byFile.emplace(file, std::move(names)).first;
  }
  // Without a sprite file there is nothing to hold names to.
  return it->second.empty() || it->second.count(name) > 0;
}

// A mesh is a primitive or a model file of content/models/.
bool IsMeshName(std::string_view name) {
  MeshGeometry primitive;
  if (MakePrimitive(std::string(name), primitive)) return true;
  if (!data::IsValidContentName(name)) return false;
  std::error_code ec;
  return std::filesystem::exists(ContentPath("models/" + std::string(name) + ".model.json"), ec);
}

// A particle effect is a preset, or "custom" for the settings alone.
bool IsEffectName(std::string_view name) {
  ParticleSettings settings;
  return name == "custom" || ParticlePreset(std::string(name), settings);
}

}  // namespace

void RegisterRenderTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterDataBuiltins();
  data::SetNameList("sprite", IsSpriteName);
  data::SetNameList("mesh", IsMeshName);
  data::SetNameList("effect", IsEffectName);
  RenderAssets& assets = RenderAssets::Instance();
  data::AssetRegistry::SetResolver<Material>(
      "material", [&assets](std::string_view name, std::string& error) -> void* {
        Material* m = assets.FindMaterial(std::string(name));
        if (!m)
          error = "no material named '" + std::string(name) + "' in content/render/materials.json";
        return m;
      });
  data::AssetRegistry::SetResolver<Texture>(
      "texture", [&assets](std::string_view name, std::string& error) -> void* {
        Texture* t = assets.FindTexture(std::string(name));
        if (!t)
          error = "no texture named '" + std::string(name) + "' in content/render/textures.json";
        return t;
      });
  data::Register<MeshRenderer>("MeshRenderer");
  data::Register<Camera>("Camera");
  data::Register<MeshBatch>("MeshBatch");
  data::Register<Light>("Light");
  data::Register<RenderSettings>("RenderSettings");
  data::Register<Outline>("Outline");
  data::Register<ParticleSystem>("ParticleSystem")
      .Operation("Play", &ParticleSystem::Play)
      .Operation("Stop", &ParticleSystem::Stop)
      .Operation("Emit", &ParticleSystem::Emit);
}

}  // namespace eng
