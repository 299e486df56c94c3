#pragma once
// eng::RenderSystem: step 6 of the frame for the world. It walks the active scene's
// cameras, light, render settings, mesh renderers and particle systems and submits
// them to the GL renderer; with no renderer attached (headless) it draws nothing.
// Overlay painters (the interface, ad overlays) draw after the world, in order.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/GlRenderer.h"

namespace eng {

class Texture;
class UiPainter;

class RenderSystem : public EngineSystem {
 public:
  static constexpr int kOrder = 1000;  // after every other system's Draw
  RenderSystem();
  ~RenderSystem() override;
  int order() const override { return kOrder; }
  void Draw() override;

  // The back end: a renderer and the drawable size in pixels. Null: headless.
  void SetRenderer(GlRenderer* renderer, std::function<void(int&, int&)> drawableSize);
  GlRenderer* renderer() const { return renderer_; }

  // Painters run after the world in ascending layer order (interface 0, ad overlays 100).
  using Painter = std::function<void(UiPainter&)>;
  // A non-empty `key` names the overlay: adding the same key again replaces it.
  void AddOverlay(int layer, Painter painter, std::string key = {});
  bool HasOverlay(const std::string& key) const;
  UiPainter& painter();
  // Runs every overlay painter into painter() for a screen of that size, without drawing
  // (Draw does this and then flushes; tests read the painter's vertices).
  void PaintOverlays(int width, int height);

  // Debug drawing of colliders and triggers: a drawer fills lines when the toggle is on.
  using DebugDrawer = std::function<void(const std::function<void(Vec3, Vec3, Vec4)>& line)>;
  void SetDebugDrawer(DebugDrawer drawer) { debugDrawer_ = std::move(drawer); }
  void SetDebugDraw(bool on) { debugDraw_ = on; }
  bool debugDraw() const { return debugDraw_; }

  // Copies the next drawn frame into `out` (screenshots); `done` is set once it has.
  void RequestCapture(Bitmap* out, bool* done);
  // Draw only frames asked for by RequestCapture (headless runs that take screenshots:
  // the frames between cost no drawing).
  void SetDrawOnlyForCapture(bool on) { drawOnlyForCapture_ = on; }

  // True when the last Draw drew a new picture (the loop swaps only then).
  bool lastFrameDrawn() const { return renderer_ && renderer_->stats().drawn; }
  // CPU seconds spent in our own scene walk and submission in the last frame.
  // The walk, the recording and the interface painting; GL calls are not in it.
  double submitSeconds() const { return submitSeconds_; }
  // Seconds in the renderer's GL calls of the last frame (driver work included).
  double executeSeconds() const { return executeSeconds_; }
  const RenderStats& stats() const;

  // GPU handles for assets (uploaded on first use, re-uploaded when changed).
  TextureHandle TextureFor(const Texture* texture);
  // Interface atlases pass mipmaps = false (no mipmaps, clamped edges).
  TextureHandle TextureFor(const Bitmap& image, const void* key, uint32_t version,
                           bool mipmaps = true);
  // True when the renderer holds a texture under `key` (uploaded since the last renderer change).
  bool HasTexture(const void* key) const;
  // A one-channel picture (glyph distances), uploaded once per key.
  TextureHandle AlphaTextureFor(const std::vector<uint8_t>& pixels, int width, int height,
                                const void* key);
  // Submeshes of a mesh name (primitive or model); empty when unknown (warned once).
  const std::vector<std::pair<MeshHandle, int>>& MeshFor(const std::string& name);

 private:
  GlRenderer* renderer_ = nullptr;
  std::function<void(int&, int&)> drawableSize_;
  struct Overlay {
    int layer;
    Painter paint;
    std::string key;
  };
  std::vector<Overlay> overlays_;
  std::unique_ptr<UiPainter> painter_;
  DebugDrawer debugDrawer_;
  bool debugDraw_ = false;
  Bitmap* captureOut_ = nullptr;
  bool* captureDone_ = nullptr;
  bool drawOnlyForCapture_ = false;
  double submitSeconds_ = 0;
  double executeSeconds_ = 0;
  struct TextureSlot {
    TextureHandle handle = 0;
    uint32_t version = 0;
  };
  std::unordered_map<const void*, TextureSlot> textures_;
  std::unordered_map<std::string, std::vector<std::pair<MeshHandle, int>>> meshes_;
  std::uint32_t generation_ = 1;  // rises with every renderer change (GPU handles go stale)
  // Scratch lists of one frame's walk.
  std::vector<class MeshRenderer*> renderers_;
  std::vector<class ParticleSystem*> particleSystems_;
  std::vector<class Camera*> cameras_;
  std::vector<class MeshBatch*> batches_;
  // Every drawing component of the scene, active or not, as of a structure version.
  struct Registry {
    Engine* engine = nullptr;
    std::uint64_t version = 0;
    std::vector<class MeshRenderer*> renderers;
    std::vector<class ParticleSystem*> particles;
    std::vector<class Camera*> cameras;
    std::vector<class Light*> lights;
    std::vector<class MeshBatch*> batches;
    std::vector<class RenderSettings*> settings;
  };
  Registry registry_;
};

// Composed models: content/models/<name>.model.json, a list of parts
// {"mesh": primitive, "position", "rotation" (Euler degrees), "scale", "slot"}; parts of
// the same slot merge into one submesh drawn with the renderer's material of that slot.
// False with a message naming the file and part at fault.
bool LoadModel(const std::string& name, std::vector<std::pair<MeshGeometry, int>>& out,
               std::string* error);

// Meshes built by code (scenery, vehicle bodies), found by name like primitives and models:
// the builder runs when a renderer first draws the name. Parts of a slot draw with the
// renderer's material of that slot. Registering a name again replaces its builder.
using MeshBuilder = std::function<std::vector<std::pair<MeshGeometry, int>>()>;
void RegisterMeshBuilder(const std::string& name, MeshBuilder build);
bool HasMeshBuilder(const std::string& name);
// The builder's parts now (tests, pictures drawn on the CPU); empty when unknown.
std::vector<std::pair<MeshGeometry, int>> BuildRegisteredMesh(const std::string& name);

}  // namespace eng
