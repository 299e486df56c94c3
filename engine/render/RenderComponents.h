#pragma once
// The render components scenes use: MeshRenderer (a primitive or composed model with its
// materials in order), Camera (perspective with field of view), Light (the one
// directional light), RenderSettings (sky gradient, ambient and fog of the scene),
// ParticleSystem (CPU particles that simulate also headless) and Outline (text outline).
// Call RegisterRenderTypes() once at start-up to make them loadable from scene files.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"
#include "engine/data/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSimulation.h"

namespace eng {

void RegisterRenderTypes();

class MeshRenderer : public Behaviour {
 public:
  // "box", "wedge", "cylinder", "sphere", "plane", "quad", or a model of content/models/.
  std::string mesh = "box";
  // Shared materials in order; a composed model uses one per part slot.
  std::vector<data::AssetRef<Material>> sharedMaterials;
  Color color{1, 1, 1, 1};  // tint applied over the materials' colours
  // Off for what nothing stands behind (floors, far scenery): the shadow map skips it.
  bool castShadows = true;

  // This renderer's own copies of its materials, made on first call, so repainting one
  // vehicle leaves the others alone.
  std::vector<Material*> materials();
  // The material the renderer draws slot `i` with (own copy if made, else shared).
  const Material* MaterialAt(size_t i) const;

  void Reflect(data::Visitor& v) {
    v.Name("mesh", mesh, "mesh");
    v.Field("materials", sharedMaterials);
    v.Field("color", color);
    v.Field("castShadows", castShadows);
  }

 private:
  friend class RenderSystem;
  // Run-time only, so a copy makes its own materials and resolves its mesh again.
  struct State {
    std::vector<std::shared_ptr<Material>> own;
    // The render system's resolved submeshes for `mesh`, valid for one renderer generation.
    std::string cachedMesh;
    const void* cachedParts = nullptr;
    std::uint32_t cachedGeneration = 0;
  };
  Fresh<State> state_;
};

// Many still meshes drawn from one component, placed in its object's space: scenery. No
// object per mesh, so nothing of it walks with the scene, moves or takes part in a run.
class MeshBatch : public Behaviour {
 public:
  struct Item {
    std::string mesh;                        // as MeshRenderer::mesh
    std::vector<const Material*> materials;  // one per slot; the last serves any further slots
    Mat4 local{1.0f};
    bool castShadows = true;
  };
  void Add(Item item) { items_.push_back({std::move(item), nullptr, 0}); }
  // Moves item i (a batch drawn from poses that change, as a vehicle's struts).
  void SetLocal(size_t i, const Mat4& local) {
    if (i < items_.size()) items_[i].item.local = local;
  }
  void Clear() { items_.clear(); }
  size_t size() const { return items_.size(); }
  const Item& item(size_t i) const { return items_[i].item; }
  void Reflect(data::Visitor&) {}  // made in code, never written in files

 private:
  friend class RenderSystem;
  struct Slot {
    Item item;
    const void* parts;  // the render system's resolved submeshes, for one renderer generation
    std::uint32_t generation;
  };
  std::vector<Slot> items_;
};

class Camera : public Behaviour {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees, on screens at least widthAspect wide
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;  // higher draws later (on top)
  // Screens narrower than this (width / height; a phone held upright) keep the horizontal
  // view it gives, so the way ahead stays in sight: the vertical field of view widens, up
  // to maxFieldOfView. 0 keeps fieldOfView on every screen.
  float widthAspect = 16.0f / 9.0f;
  float maxFieldOfView = 100.0f;

  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;
  // The vertical field of view used on a screen of this aspect, degrees.
  float FieldOfViewFor(float aspect) const;
  // The enabled camera of the highest depth, or null.
  static Camera* main();

  void Reflect(data::Visitor& v) {
    v.Field("fieldOfView", fieldOfView);
    v.Field("nearClipPlane", nearClipPlane);
    v.Field("farClipPlane", farClipPlane);
    v.Field("depth", depth);
    v.Field("widthAspect", widthAspect, {0, 10});
    v.Field("maxFieldOfView", maxFieldOfView, {1, 170});
  }
};

class Light : public Behaviour {
 public:
  Color color{1.0f, 0.97f, 0.9f, 1.0f};
  float intensity = 1.0f;
  // Shines along the object's forward (+Z).
  void Reflect(data::Visitor& v) {
    v.Field("color", color);
    v.Field("intensity", intensity);
  }
};

class RenderSettings : public Component {
 public:
  Color skyTop{0.25f, 0.5f, 0.9f, 1};
  Color skyHorizon{0.75f, 0.88f, 1.0f, 1};
  Color skyBottom{0.55f, 0.65f, 0.75f, 1};
  Color ambient{0.38f, 0.42f, 0.5f, 1};
  Color fogColor{0.75f, 0.88f, 1.0f, 1};
  float fogStart = 60.0f;
  float fogEnd = 220.0f;
  Color sunColor{1.0f, 0.95f, 0.8f, 1};
  Color cloudColor{1, 1, 1, 1};
  float cloudCover = 0.4f;       // 0: a clear sky
  float shadowDistance = 40.0f;  // how far ahead of the camera shadows reach; 0: none
  float rim = 0.3f;              // edge light against the sky
  // The way the light travels, when not zero: a scene's look can aim the sun without
  // turning the light's object.
  Vec3 lightDirection{0, 0, 0};
  void Reflect(data::Visitor& v) {
    v.Field("skyTop", skyTop);
    v.Field("skyHorizon", skyHorizon);
    v.Field("skyBottom", skyBottom);
    v.Field("ambient", ambient);
    v.Field("fogColor", fogColor);
    v.Field("fogStart", fogStart);
    v.Field("fogEnd", fogEnd);
    v.Field("sunColor", sunColor);
    v.Field("cloudColor", cloudColor);
    v.Field("cloudCover", cloudCover, {0, 1});
    v.Field("shadowDistance", shadowDistance, {0, 500});
    v.Field("rim", rim, {0, 2});
    v.Field("lightDirection", lightDirection);
  }
};

// An outline around the text of a widget on the same object (a presentation effect: the
// interface drawer reads it). Distance in canvas units.
class Outline : public Behaviour {
 public:
  Color effectColor{0, 0, 0, 0.9f};
  float effectDistance = 2.0f;
  void Reflect(data::Visitor& v) {
    v.Field("effectColor", effectColor);
    v.Field("effectDistance", effectDistance);
  }
};

// The configured fields of a particle system, as written in scene and prefab files;
// Instantiate copies the record whole.
struct ParticleSystemSettings {
  // "blast", "confetti", "dust", "boost", or "custom" for the fields below alone.
  std::string preset = "dust";
  bool playOnAwake = false;
  bool looping = true;
  float rateOverTime = -1.0f;        // < 0: the preset's
  float startSize = -1.0f;           // < 0: the preset's
  Color startColor{-1, -1, -1, -1};  // negative: the preset's
  // Scaled time (stands still at time scale 0) unless set.
  bool useUnscaledTime = false;

  void Reflect(data::Visitor& v) {
    v.Name("preset", preset, "effect");
    v.Field("playOnAwake", playOnAwake);
    v.Field("looping", looping);
    v.Field("rateOverTime", rateOverTime);
    v.Field("startSize", startSize);
    v.Field("startColor", startColor);
    v.Field("useUnscaledTime", useUnscaledTime);
  }
};

class ParticleSystem : public Behaviour {
 public:
  ParticleSystemSettings settings;

  void Play();
  void Stop();
  void Clear();
  void Emit(int count);
  // Code-fed effects: see ParticleSimulation::EmitAt.
  void EmitAt(Vec3 at, int count, Vec3 carry, Vec4 tint = Vec4(1), float scale = 1);
  bool isPlaying() const { return run_->sim.isPlaying(); }
  bool isEmitting() const { return run_->sim.isEmitting(); }
  int particleCount() const { return run_->sim.particleCount(); }
  const ParticleSimulation& simulation() const { return run_->sim; }

  void Awake() override;
  void Update() override;
  void Reflect(data::Visitor& v) { settings.Reflect(v); }

 private:
  void Configure();
  // The live particles: a copy starts with none and configures itself afresh.
  struct Run {
    ParticleSimulation sim;
    bool configured = false;
    std::string warnedPreset;
  };
  Fresh<Run> run_;
};

}  // namespace eng
