#pragma once
// The OpenGL renderer: uploads meshes and textures, draws a sky gradient, instanced lit
// meshes (one directional light, ambient, fog), billboard particles, debug lines and the
// 2D interface on top. GL 3.3 core and GL ES 3.0 run the same shader bodies.
// It owns GL objects only; which objects to draw is decided by the scene walk
// (RenderSystem). GL is loaded through the caller's procedure lookup.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Bitmap.h"
#include "engine/render/Mesh.h"

namespace eng {

using MeshHandle = uint32_t;     // 0 is "none"
using TextureHandle = uint32_t;  // 0 is the built-in white texture

struct CameraView {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 position{0.0f};
};

// Per-scene look: sky gradient, the one directional light, ambient and fog.
struct Environment {
  glm::vec3 skyTop{0.25f, 0.5f, 0.9f};
  glm::vec3 skyHorizon{0.75f, 0.88f, 1.0f};
  glm::vec3 skyBottom{0.55f, 0.65f, 0.75f};
  glm::vec3 lightDirection{0.4f, -0.8f, 0.45f};  // the way the light travels
  glm::vec3 lightColour{1.0f, 0.97f, 0.9f};
  float lightIntensity = 1.0f;
  glm::vec3 ambient{0.38f, 0.42f, 0.5f};
  glm::vec3 fogColour{0.75f, 0.88f, 1.0f};
  float fogStart = 60.0f;
  float fogEnd = 220.0f;
  glm::vec3 sunColour{1.0f, 0.95f, 0.8f};  // the disc and glow in the sky
  glm::vec3 cloudColour{1.0f, 1.0f, 1.0f};
  float cloudCover = 0.4f;  // 0 is a clear sky
  // The light's shadows reach this far ahead of the camera (0: none).
  float shadowDistance = 40.0f;
  float rim = 0.3f;  // edge light that shows a form against the sky
};

// One corner of an interface triangle, in pixels with y down.
struct UiVertex {
  glm::vec2 position;
  glm::vec2 uv;
  uint32_t colour;   // packed RGBA8
  uint32_t outline;  // packed RGBA8, text only
  float mode;        // 0 picture, 1 distance-field text, 2 picture dithered (gradients)
  float outlineWidth;
};

struct RenderStats {
  bool drawn = false;  // false when the frame equalled the last one and was not redrawn
  int drawCalls = 0;
  int instances = 0;
  int triangles = 0;
  int particles = 0;
  int uiVertices = 0;
  int shadowCasters = 0;  // instances drawn into the shadow map
};

// Where the shadow map looks from: an orthographic box along the light around the part of
// the view within `distance` of the camera. Its size depends only on the lens and the
// distance, and its centre moves in whole texels, so edges do not crawl as the camera moves.
struct ShadowFrame {
  glm::mat4 lightView{1.0f};
  glm::mat4 lightViewProj{1.0f};  // world to the map's clip space
  glm::mat4 lookup{1.0f};         // world to map coordinates in [0, 1] (x, y and depth)
  glm::vec3 centre{0.0f};         // in light view space, snapped
  float radius = 0.0f;            // half the box's side
  float nearZ = 0.0f, farZ = 0.0f;
  float texelWorld = 0.0f;  // one texel's side in world units
};
ShadowFrame FitShadowFrame(const CameraView& camera, glm::vec3 lightDirection, float distance,
                           int texels);

class GlRenderer {
 public:
  using ProcLookup = void* (*)(const char* name);

  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // `gles` picks the "#version 300 es" preamble. False with a message when an entry point
  // is missing or a shader fails to build.
  bool Init(ProcLookup lookup, bool gles, std::string* error);
  // Init builds the programs every frame needs; the rest come when first drawn with. This
  // builds them all now (tests: every shader compiles on this driver).
  bool BuildAllPrograms(std::string* error);
  // Programs this renderer compiled from source rather than took from the cache.
  int programsCompiled() const;

  // Whether the cache holds every program as linked by this version (or a note that the
  // driver gives no linked programs to keep). The key waits for a context: a driver other
  // than the one that linked them still finds its entries refused and compiles afresh.
  static bool ProgramsCached();
  // Links every program into the cache in this renderer's context, to be thrown away before
  // the game's opens: see SdlVideo. False with the reason when a program does not build.
  bool FillProgramCache(ProcLookup lookup, bool gles, std::string* error);
  bool ready() const;
  const std::string& rendererName() const;
  // Mesa's llvmpipe / softpipe: anisotropic filtering stays off there.
  bool isSoftware() const;

  MeshHandle CreateMesh(const MeshGeometry& data);
  // Interface atlases skip mipmaps (drawn near 1:1, and cheaper to upload).
  TextureHandle CreateTexture(const Bitmap& image, bool smooth = true, bool repeat = true,
                              bool mipmaps = true);
  void UpdateTexture(TextureHandle texture, const Bitmap& image);
  // One byte a pixel, read by shaders as alpha over white (distance-field glyphs).
  TextureHandle CreateAlphaTexture(int width, int height, const uint8_t* pixels);

  // Frame: BeginFrame, then for each camera BeginScene / Submit... / EndScene, then the
  // interface (DrawUi), then EndFrame. Calls are recorded and run at EndFrame; a frame
  // identical to the last one (same size, draws, textures) is not drawn again, so a scene
  // standing still costs next to nothing. EndFrame tells whether it drew (then swap).
  void BeginFrame(int width, int height);
  void BeginScene(const CameraView& camera, const Environment& env, bool clearAndSky = true);
  // `tile`: metres per texture repeat laid by face size (0: the mesh's coordinates).
  void Submit(MeshHandle mesh, TextureHandle texture, const glm::mat4& model, glm::vec4 colour,
              float tile = 0.0f, bool castShadow = true);
  // `stretch`: the streak's length and direction in world units (zero: a round puff).
  void SubmitBillboard(glm::vec3 position, float size, glm::vec4 colour,
                       glm::vec3 stretch = glm::vec3(0.0f));
  void SubmitLine(glm::vec3 a, glm::vec3 b, glm::vec4 colour);
  void EndScene();
  // Triangles in pixel space (y down); one texture per call.
  void DrawUi(const std::vector<UiVertex>& vertices, TextureHandle texture);
  bool EndFrame();
  // The next EndFrame draws even when nothing changed (screenshots, exposed windows).
  void ForceNextFrame();

  // Shadow map size in texels (0: no shadows). Changes take effect at the next frame.
  void SetShadowMapSize(int texels);
  int shadowMapSize() const;

  // The current back buffer as RGBA, top row first.
  bool ReadPixels(Bitmap& out);

  const RenderStats& stats() const;
  int width() const;
  int height() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
