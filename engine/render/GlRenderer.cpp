#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/AtlasCache.h"
#include "engine/render/internal/Gl.h"
#include "engine/render/internal/Shaders.h"

namespace eng {
namespace {

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  float radius = 0.0f;  // of the vertices about the mesh's origin
};

struct Instance {
  glm::mat4 model;
  glm::vec4 colour;
  float tile;
};

// key: mesh << 32 | texture, under four flags from the top: out of view (only the shadow
// map draws it), see-through, casts no shadow, out of the shadow map's reach.
struct DrawItem {
  uint64_t key;
  uint32_t instance;
};
constexpr uint64_t kUnseenBit = 1ull << 63;
constexpr uint64_t kClearBit = 1ull << 62;
constexpr uint64_t kNoShadowBit = 1ull << 61;
constexpr uint64_t kUnshadedBit = 1ull << 60;
constexpr uint64_t kMeshMask = 0x0fffffff;

// A run of items with one key: one instanced draw.
struct DrawGroup {
  size_t begin, end;
  float depth;  // of its nearest instance's centre along the view
};

struct BillboardInstance {
  glm::vec4 positionSize;
  glm::vec4 colour;
  glm::vec4 stretch;
};

// One end of a line segment. Two consecutive vertices make a segment, since they are drawn as
// GL_LINES.
struct LineVertex {
  glm::vec3 position;
  glm::vec4 colour;
};

// Returns a shader the caller has to delete, or 0 with the driver's log in `error` when that is
// not null. A log longer than the buffer is cut at 2047 characters.
GLuint Compile(GLenum type, const std::string& source, std::string* error) {
  const GLuint s = gl::CreateShader(type);
  const char* src = source.c_str();
  gl::ShaderSource(s, 1, &src, nullptr);
  gl::CompileShader(s);
  GLint ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::GetShaderInfoLog(s, sizeof(log), nullptr, log);
    if (error) *error = std::string("shader compile failed: ") + log;
    gl::DeleteShader(s);
    return 0;
  }
  return s;
}

// The driver a linked program's binary belongs to: another one's is never handed to this one.
std::string DriverName() {
  const auto* vendor = reinterpret_cast<const char*>(gl::GetString(GL_VENDOR));
  const auto* renderer = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
  return std::string(vendor ? vendor : "?") + " / " + (renderer ? renderer : "?") + " / " +
         (version ? version : "?");
}

// A program linked before by this driver, out of the cache; 0 when there is none or the
// driver refuses it (a new driver version), and the program is then compiled afresh.
GLuint LoadProgramBinary(const std::string& name, uint64_t key) {
  if (!gl::ProgramBinary) return 0;
  std::vector<uint8_t> payload;
  if (!AtlasCache::Read(name, key, payload, DriverName()) || payload.size() <= sizeof(GLenum))
    return 0;
  GLenum format = 0;
  std::memcpy(&format, payload.data(), sizeof format);
  const GLuint p = gl::CreateProgram();
  gl::ProgramBinary(p, format, payload.data() + sizeof format,
                    static_cast<GLsizei>(payload.size() - sizeof format));
  GLint ok = 0;
  gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok) return p;
  gl::DeleteProgram(p);
  return 0;
}

void StoreProgramBinary(GLuint p, const std::string& name, uint64_t key) {
  if (!gl::GetProgramBinary) return;
  GLint length = 0;
  gl::GetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::vector<uint8_t> payload(sizeof(GLenum) + static_cast<size_t>(length));
  GLenum format = 0;
  GLsizei written = 0;
  gl::GetProgramBinary(p, length, &written, &format, payload.data() + sizeof format);
  if (written <= 0) return;
  std::memcpy(payload.data(), &format, sizeof format);
  payload.resize(sizeof format + static_cast<size_t>(written));
  AtlasCache::Write(name, key, payload, DriverName());
}

// Every program's cache name: `ProgramsCached` looks for these.
constexpr const char* kProgramNames[] = {"sky",          "ui",       "ui-picture", "lit",
                                         "lit-shadowed", "particle", "line",       "shadow"};
// Left in the cache when the driver hands out no linked programs, so a start does not fill
// the cache in vain each time.
constexpr const char* kProgramsNotKept = "program-none-kept";

// Compiles and links, or takes the program this driver linked from the same source before:
// a warm start then never starts the shader compiler, which keeps megabytes of its own
// tables for the rest of the run.
GLuint Link(const std::string& preamble, const char* vs, const char* fs, const std::string& driver,
            const char* name, std::string* error, int* compiled) {
  const std::string source = driver + '\0' + preamble + vs + '\0' + fs;
  const uint64_t key = AtlasCache::Hash(source.data(), source.size());
  const std::string cacheName = std::string("program-") + name;
  if (const GLuint cached = LoadProgramBinary(cacheName, key)) return cached;
  ++*compiled;
  const GLuint v = Compile(GL_VERTEX_SHADER, preamble + vs, error);
  if (!v) return 0;
  const GLuint f = Compile(GL_FRAGMENT_SHADER, preamble + fs, error);
  if (!f) {
    gl::DeleteShader(v);
    return 0;
  }
  const GLuint p = gl::CreateProgram();
  if (gl::ProgramParameteri) gl::ProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  gl::AttachShader(p, v);
  gl::AttachShader(p, f);
  gl::LinkProgram(p);
  // Detached as well as deleted: a shader still attached keeps its compiled form alive.
  gl::DetachShader(p, v);
  gl::DetachShader(p, f);
  gl::DeleteShader(v);
  gl::DeleteShader(f);
  GLint ok = 0;
  gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::GetProgramInfoLog(p, sizeof(log), nullptr, log);
    if (error) *error = std::string("shader link failed: ") + log;
    gl::DeleteProgram(p);
    return 0;
  }
  StoreProgramBinary(p, cacheName, key);
  return p;
}

void* Offset(size_t bytes) {
  return reinterpret_cast<void*>(bytes);
}

// The largest axis scale of a model matrix.
float MaxScale(const glm::mat4& m) {
  return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])),
                             glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                             glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

// The sky's cloud layer: tiling noise with a finer copy of itself laid over it, so the sky
// reads it once a pixel. No mipmaps: it is seen magnified, and faded out where it is not.
Bitmap MakeCloudCover() {
  const Bitmap noise = MakeNoise(glm::vec4(0, 0, 0, 1), glm::vec4(1), 6, 17, 128);
  auto at = [&](float u, float v) {  // bilinear, wrapping, in texture repeats
    const float x = u * float(noise.width) - 0.5f, y = v * float(noise.height) - 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    auto texel = [&](float px, float py) {
      const int ix = ((int(px) % noise.width) + noise.width) % noise.width;
      const int iy = ((int(py) % noise.height) + noise.height) % noise.height;
      return noise.At(ix, iy).r;
    };
    const float tx = x - fx, ty = y - fy;
    return glm::mix(glm::mix(texel(fx, fy), texel(fx + 1, fy), tx),
                    glm::mix(texel(fx, fy + 1), texel(fx + 1, fy + 1), tx), ty);
  };
  constexpr int kSize = 256;
  Bitmap out(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
      const float n = at(u, v) * 0.65f + at(u * 3.0f + 0.3f, v * 3.0f + 0.3f) * 0.35f;
      out.Set(x, y, glm::vec4(n, n, n, 1.0f));
    }
  }
  return out;
}

}  // namespace

ShadowFrame FitShadowFrame(const CameraView& camera, glm::vec3 lightDirection, float distance,
                           int texels) {
  ShadowFrame f;
  const glm::vec3 dir = glm::normalize(lightDirection);
  const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // A fixed orientation: only the box's centre moves with the camera.
  f.lightView = glm::lookAtLH(glm::vec3(0.0f), dir, up);
  // The view slice from the camera to `distance`, bounded by a sphere whose radius depends
  // on the lens alone (perspective: P[0][0] = 1 / tan(half x), P[1][1] = 1 / tan(half y)).
  const float tx = camera.projection[0][0] != 0.0f ? 1.0f / camera.projection[0][0] : 1.0f;
  const float ty = camera.projection[1][1] != 0.0f ? 1.0f / camera.projection[1][1] : 1.0f;
  const float farCorner = distance * std::sqrt(tx * tx + ty * ty);
  // The centre on the view axis as far from the eye as from the far corners (held inside
  // the slice for wide lenses).
  const float zc =
      std::min(distance, (distance * distance + farCorner * farCorner) / (2.0f * distance));
  const float radius =
      std::max(std::sqrt(farCorner * farCorner + (distance - zc) * (distance - zc)), zc);
  f.radius = std::ceil(radius);
  const glm::mat4 world = glm::inverse(camera.view);
  const glm::vec3 centreWorld = glm::vec3(world * glm::vec4(0, 0, zc, 1));
  glm::vec3 c = glm::vec3(f.lightView * glm::vec4(centreWorld, 1));
  f.texelWorld = 2.0f * f.radius / static_cast<float>(std::max(texels, 1));
  c.x = std::floor(c.x / f.texelWorld) * f.texelWorld;
  c.y = std::floor(c.y / f.texelWorld) * f.texelWorld;
  f.centre = c;
  // Casters up to 80 units towards the light still throw their shadow in.
  f.nearZ = c.z - f.radius - 80.0f;
  f.farZ = c.z + f.radius;
  const glm::mat4 proj = glm::orthoLH_NO(c.x - f.radius, c.x + f.radius, c.y - f.radius,
                                         c.y + f.radius, f.nearZ, f.farZ);
  f.lightViewProj = proj * f.lightView;
  const glm::mat4 toUnit = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
                           glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
  f.lookup = toUnit * f.lightViewProj;
  return f;
}

struct GlRenderer::Impl {
  bool ready = false;
  bool gles = false;
  std::string name;
  bool software = false;
  int width = 0, height = 0;

  // The lit program in two builds: reading the shadow map, and for what lies beyond it.
  struct LitProgram {
    GLuint id = 0;
    bool failed = false;
    GLint viewProj = -1, camera = -1, cameraForward = -1, lightDir = -1, lightColour = -1,
          ambient = -1, skyAmbient = -1, fogColour = -1, fog = -1, rim = -1, tex = -1, shadow = -1,
          shadowMatrix = -1, shadowOffset = -1;
  };
  LitProgram lit, litShadowed;
  GLuint skyProgram = 0, particleProgram = 0, lineProgram = 0, uiProgram = 0, shadowProgram = 0;
  // Pictures alone (most of an interface's pixels): no text or gradient work per pixel.
  GLuint uiPictureProgram = 0;
  GLint skyInvViewProj = -1, skyCamera = -1, skyTop = -1, skyHorizon = -1, skyBottom = -1,
        skySunDir = -1, skySunColour = -1, skyCloud = -1, skyCloudTex = -1;
  TextureHandle cloudTexture = 0;
  GLint shadowLightViewProj = -1;
  GLint partViewProj = -1, partRight = -1, partUp = -1;
  GLint lineViewProj = -1;
  GLint uiScreen = -1, uiTex = -1, uiPictureScreen = -1, uiPictureTex = -1;
  // Meshes, lines and particles get their programs when first drawn: each costs its
  // driver memory for the rest of the run, and a menu draws none of them.
  std::string preamble;
  int compiled = 0;  // programs compiled from source, not taken from the cache
  bool particleFailed = false, lineFailed = false, shadowFailed = false;
  bool Ensure(GLuint& program, bool& failed, const char* vs, const char* fs, const char* label,
              std::string* error = nullptr, const char* defines = "");
  bool EnsureLit(bool shadowed, std::string* error = nullptr) {
    LitProgram& p = shadowed ? litShadowed : lit;
    return Ensure(p.id, p.failed, shaders::kLitVs, shaders::kLitFs,
                  shadowed ? "lit-shadowed" : "lit", error, shadowed ? "#define SHADOWED 1\n" : "");
  }
  bool EnsureParticle(std::string* error = nullptr) {
    return Ensure(particleProgram, particleFailed, shaders::kParticleVs, shaders::kParticleFs,
                  "particle", error);
  }
  bool EnsureLine(std::string* error = nullptr) {
    return Ensure(lineProgram, lineFailed, shaders::kLineVs, shaders::kLineFs, "line", error);
  }
  bool EnsureShadow(std::string* error = nullptr) {
    return Ensure(shadowProgram, shadowFailed, shaders::kShadowVs, shaders::kShadowFs, "shadow",
                  error);
  }
  void Locate();

  std::vector<GpuMesh> meshes{GpuMesh{}};  // slot 0 unused
  std::vector<GLuint> textures;            // slot 0: white
  std::vector<bool> textureMips;
  GLuint instanceBuffer = 0;
  size_t instanceCapacity = 0;
  // The shadow map: a depth texture read with comparison (filtered edges in the lookup).
  GLuint shadowFbo = 0, shadowTex = 0, shadowBuffer = 0;
  size_t shadowCapacity = 0;
  int shadowSize = 0;           // of the framebuffer made
  int wantedShadowSize = 2048;  // asked for; 0 is off
  bool shadowBroken = false;    // the driver refused the framebuffer: no shadows this run
  std::vector<Instance> shadowInstances;
  struct ShadowRun {
    uint32_t mesh;
    size_t begin, end;
  };
  std::vector<ShadowRun> shadowRuns;
  std::vector<std::pair<uint32_t, uint32_t>> shadowOrder;  // (mesh, instance) of the casters
  GLuint emptyVao = 0, skyVbo = 0;
  GLsizei skyVertices = 0;
  GLuint quadVao = 0, quadVbo = 0, billboardBuffer = 0;
  size_t billboardCapacity = 0;
  GLuint lineVao = 0, lineBuffer = 0;
  size_t lineCapacity = 0;
  GLuint uiVao = 0, uiBuffer = 0;
  size_t uiCapacity = 0;

  struct SceneRecord {
    CameraView camera;
    Environment env;
    bool sky = true;
    size_t itemBegin = 0, itemEnd = 0, billboardBegin = 0, billboardEnd = 0, lineBegin = 0,
           lineEnd = 0;
  };
  struct UiRecord {
    TextureHandle texture;
    size_t begin, end;
    bool pictures;  // every vertex in mode 0
  };
  std::vector<SceneRecord> scenes;
  std::vector<UiVertex> uiVertices;
  std::vector<UiRecord> uiRecords;
  size_t lastHash = 0;
  int lastWidth = -1, lastHeight = -1;
  bool force = true;
  std::vector<Instance> instances;
  std::vector<DrawItem> items;
  std::vector<Instance> sorted;
  std::vector<DrawItem> sceneItems;
  std::vector<DrawGroup> groups;
  std::vector<BillboardInstance> sceneBillboards;
  std::vector<LineVertex> sceneLines;

  size_t Hash() const {
    // One hash over every recorded byte: a changed pose, colour or glyph changes it.
    auto mix = [](size_t h, const void* data, size_t bytes) {
      const size_t v =
          std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), bytes));
      return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    };
    size_t h = static_cast<size_t>(width) * 31 + static_cast<size_t>(height);
    for (const SceneRecord& sr : scenes) {
      h = mix(h, &sr.camera, sizeof(sr.camera));
      h = mix(h, &sr.env, sizeof(sr.env));
      const size_t counts[] = {sr.itemBegin, sr.itemEnd, sr.billboardBegin, sr.billboardEnd,
                               sr.lineBegin, sr.lineEnd, sr.sky ? 1u : 0u};
      h = mix(h, counts, sizeof(counts));
    }
    // Draw items and interface records hold padding, whose bytes are not the same from frame
    // to frame: their fields are mixed one by one.
    for (const DrawItem& d : items) {
      const uint64_t fields[] = {d.key, d.instance};
      h = mix(h, fields, sizeof(fields));
    }
    h = mix(h, instances.data(), instances.size() * sizeof(Instance));
    h = mix(h, billboards.data(), billboards.size() * sizeof(BillboardInstance));
    h = mix(h, lines.data(), lines.size() * sizeof(LineVertex));
    h = mix(h, uiVertices.data(), uiVertices.size() * sizeof(UiVertex));
    for (const UiRecord& u : uiRecords) {
      const size_t fields[] = {u.texture, u.begin, u.end};
      h = mix(h, fields, sizeof(fields));
    }
    return h;
  }

  void DrawScene(const SceneRecord& sr);
  // The passes of one scene, in order.
  bool PlanShadow(const SceneRecord& sr, ShadowFrame& frame);
  // Groups the scene's items into draws; returns where the see-through groups begin.
  size_t SortItems(const SceneRecord& sr, const ShadowFrame* shadow);
  void DrawShadowMap(const ShadowFrame& frame);
  bool UseLit(const SceneRecord& sr, const ShadowFrame* shadow);
  void DrawGroups(const SceneRecord& sr, size_t begin, size_t end, const ShadowFrame* shadow);
  void DrawSky(const SceneRecord& sr);
  void DrawLines(const SceneRecord& sr);
  void DrawParticles(const SceneRecord& sr);
  bool EnsureShadowTarget(int texels);
  void AllocateShadowTexture(int size);
  void DrawUiRecord(const UiRecord& u);
  std::vector<BillboardInstance> billboards;
  std::vector<LineVertex> lines;
  RenderStats stats;

  void SetupInstanceAttributes(size_t baseInstance, GLuint buffer) {
    gl::BindBuffer(GL_ARRAY_BUFFER, buffer);
    const size_t base = baseInstance * sizeof(Instance);
    for (int i = 0; i < 4; ++i) {
      gl::EnableVertexAttribArray(static_cast<GLuint>(3 + i));
      gl::VertexAttribPointer(static_cast<GLuint>(3 + i), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              Offset(base + sizeof(glm::vec4) * static_cast<size_t>(i)));
      gl::VertexAttribDivisor(static_cast<GLuint>(3 + i), 1);
    }
    gl::EnableVertexAttribArray(7);
    gl::VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            Offset(base + offsetof(Instance, colour)));
    gl::VertexAttribDivisor(7, 1);
    gl::EnableVertexAttribArray(9);
    gl::VertexAttribPointer(9, 1, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            Offset(base + offsetof(Instance, tile)));
    gl::VertexAttribDivisor(9, 1);
  }

  template <typename T>
  void Stream(GLuint buffer, size_t& capacity, const std::vector<T>& data) {
    // Fresh storage every time: a driver never waits for last frame's draws to let go of
    // the buffer (a sub-data update into a buffer in use can stall a software renderer).
    gl::BindBuffer(GL_ARRAY_BUFFER, buffer);
    const size_t bytes = data.size() * sizeof(T);
    capacity = std::max(capacity, bytes);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), bytes ? data.data() : nullptr,
                   GL_STREAM_DRAW);
  }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}

GlRenderer::~GlRenderer() {
  Impl& m = *impl_;
  if (!m.ready) return;
  for (GpuMesh& g : m.meshes) {
    if (g.vao) gl::DeleteVertexArrays(1, &g.vao);
    if (g.vbo) gl::DeleteBuffers(1, &g.vbo);
    if (g.ibo) gl::DeleteBuffers(1, &g.ibo);
  }
  if (!m.textures.empty())
    gl::DeleteTextures(static_cast<GLsizei>(m.textures.size()), m.textures.data());
  GLuint buffers[] = {m.instanceBuffer, m.quadVbo, m.billboardBuffer, m.lineBuffer,
                      m.uiBuffer,       m.skyVbo,  m.shadowBuffer};
  gl::DeleteBuffers(7, buffers);
  if (m.shadowFbo) gl::DeleteFramebuffers(1, &m.shadowFbo);
  if (m.shadowTex) gl::DeleteTextures(1, &m.shadowTex);
  GLuint vaos[] = {m.emptyVao, m.quadVao, m.lineVao, m.uiVao};
  gl::DeleteVertexArrays(4, vaos);
  for (GLuint p : {m.lit.id, m.litShadowed.id, m.skyProgram, m.particleProgram, m.lineProgram,
                   m.uiProgram, m.uiPictureProgram, m.shadowProgram}) {
    if (p) gl::DeleteProgram(p);
  }
}

void GlRenderer::Impl::Locate() {
  auto loc = [](GLuint p, const char* n) { return p ? gl::GetUniformLocation(p, n) : -1; };
  for (LitProgram* l : {&lit, &litShadowed}) {
    l->viewProj = loc(l->id, "uViewProj");
    l->camera = loc(l->id, "uCamera");
    l->cameraForward = loc(l->id, "uCameraForward");
    l->lightDir = loc(l->id, "uLightDir");
    l->lightColour = loc(l->id, "uLightColour");
    l->ambient = loc(l->id, "uAmbient");
    l->skyAmbient = loc(l->id, "uSkyAmbient");
    l->fogColour = loc(l->id, "uFogColour");
    l->fog = loc(l->id, "uFog");
    l->rim = loc(l->id, "uRim");
    l->tex = loc(l->id, "uTex");
    l->shadow = loc(l->id, "uShadow");
    l->shadowMatrix = loc(l->id, "uShadowMatrix");
    l->shadowOffset = loc(l->id, "uShadowOffset");
  }
  skySunDir = loc(skyProgram, "uSunDir");
  skySunColour = loc(skyProgram, "uSunColour");
  skyCloud = loc(skyProgram, "uCloud");
  skyCloudTex = loc(skyProgram, "uCloudTex");
  shadowLightViewProj = loc(shadowProgram, "uLightViewProj");
  skyInvViewProj = loc(skyProgram, "uInvViewProj");
  skyCamera = loc(skyProgram, "uCamera");
  skyTop = loc(skyProgram, "uTop");
  skyHorizon = loc(skyProgram, "uHorizon");
  skyBottom = loc(skyProgram, "uBottom");
  partViewProj = loc(particleProgram, "uViewProj");
  partRight = loc(particleProgram, "uRight");
  partUp = loc(particleProgram, "uUp");
  lineViewProj = loc(lineProgram, "uViewProj");
  uiScreen = loc(uiProgram, "uScreen");
  uiTex = loc(uiProgram, "uTex");
  uiPictureScreen = loc(uiPictureProgram, "uScreen");
  uiPictureTex = loc(uiPictureProgram, "uTex");
}

bool GlRenderer::Impl::Ensure(GLuint& program, bool& failed, const char* vs, const char* fs,
                              const char* label, std::string* error, const char* defines) {
  if (program) return true;
  if (failed) return false;
  std::string why;
  program = Link(preamble + defines, vs, fs, name, label, &why, &compiled);
  if (!program) {
    failed = true;
    Log::Error(std::string("Renderer: the ") + label + " program does not build: " + why);
    if (error) *error = why;
    return false;
  }
  Locate();
  return true;
}

bool GlRenderer::BuildAllPrograms(std::string* error) {
  Impl& m = *impl_;
  return m.ready && m.EnsureLit(false, error) && m.EnsureLit(true, error) &&
         m.EnsureParticle(error) && m.EnsureLine(error) && m.EnsureShadow(error);
}

int GlRenderer::programsCompiled() const {
  return impl_->compiled;
}

bool GlRenderer::ProgramsCached() {
  if (AtlasCache::Present(kProgramsNotKept)) return true;
  for (const char* name : kProgramNames)
    if (!AtlasCache::Present(std::string("program-") + name)) return false;
  return true;
}

bool GlRenderer::FillProgramCache(ProcLookup lookup, bool gles, std::string* error) {
  if (!Init(lookup, gles, error) || !BuildAllPrograms(error)) return false;
  if (!ProgramsCached()) {
    const std::string driver = DriverName();
    AtlasCache::Write(kProgramsNotKept, 0, std::vector<uint8_t>(driver.begin(), driver.end()),
                      driver);
  }
  return true;
}

bool GlRenderer::Init(ProcLookup lookup, bool gles, std::string* error) {
  Impl& m = *impl_;
  const char* missing = nullptr;
  if (!gl::Load(lookup, &missing)) {
    if (error) *error = std::string("GL entry point missing: ") + (missing ? missing : "?");
    return false;
  }
  m.gles = gles;
  const char* renderer = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
  m.name = std::string(renderer ? renderer : "?") + " / " + (version ? version : "?");
  m.software = m.name.find("llvmpipe") != std::string::npos ||
               m.name.find("softpipe") != std::string::npos ||
               m.name.find("Software") != std::string::npos;

  m.preamble = shaders::Preamble(gles);
  // A software rasteriser pays for every texel of the map, in time and in memory: a quarter
  // of the side there.
  m.wantedShadowSize = m.software ? 512 : 2048;
  m.skyProgram =
      Link(m.preamble, shaders::kSkyVs, shaders::kSkyFs, m.name, "sky", error, &m.compiled);
  m.uiProgram = Link(m.preamble, shaders::kUiVs, shaders::kUiFs, m.name, "ui", error, &m.compiled);
  m.uiPictureProgram = Link(m.preamble, shaders::kUiVs, shaders::kUiPictureFs, m.name, "ui-picture",
                            error, &m.compiled);
  if (!m.skyProgram || !m.uiProgram || !m.uiPictureProgram) return false;
  m.Locate();

  gl::GenBuffers(1, &m.instanceBuffer);
  gl::GenBuffers(1, &m.shadowBuffer);
  // Sky grid: 8 columns by 32 rows of the screen in normalised device coordinates.
  std::vector<float> grid;
  constexpr int kCols = 8, kRows = 32;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const float x0 = -1.0f + 2.0f * float(c) / kCols, x1 = -1.0f + 2.0f * float(c + 1) / kCols;
      const float y0 = -1.0f + 2.0f * float(r) / kRows, y1 = -1.0f + 2.0f * float(r + 1) / kRows;
      grid.insert(grid.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
    }
  }
  m.skyVertices = static_cast<GLsizei>(grid.size() / 2);
  gl::GenVertexArrays(1, &m.emptyVao);
  gl::BindVertexArray(m.emptyVao);
  gl::GenBuffers(1, &m.skyVbo);
  gl::BindBuffer(GL_ARRAY_BUFFER, m.skyVbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(float)), grid.data(),
                 GL_STATIC_DRAW);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

  // Billboard corners, instanced per particle.
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                           -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
  gl::GenVertexArrays(1, &m.quadVao);
  gl::BindVertexArray(m.quadVao);
  gl::GenBuffers(1, &m.quadVbo);
  gl::BindBuffer(GL_ARRAY_BUFFER, m.quadVbo);
  gl::BufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  gl::GenBuffers(1, &m.billboardBuffer);
  gl::BindBuffer(GL_ARRAY_BUFFER, m.billboardBuffer);
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(BillboardInstance), nullptr);
  gl::VertexAttribDivisor(1, 1);
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(BillboardInstance),
                          Offset(sizeof(glm::vec4)));
  gl::VertexAttribDivisor(2, 1);
  gl::EnableVertexAttribArray(3);
  gl::VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(BillboardInstance),
                          Offset(2 * sizeof(glm::vec4)));
  gl::VertexAttribDivisor(3, 1);

  gl::GenVertexArrays(1, &m.lineVao);
  gl::BindVertexArray(m.lineVao);
  gl::GenBuffers(1, &m.lineBuffer);
  gl::BindBuffer(GL_ARRAY_BUFFER, m.lineBuffer);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          Offset(offsetof(LineVertex, colour)));

  gl::GenVertexArrays(1, &m.uiVao);
  gl::BindVertexArray(m.uiVao);
  gl::GenBuffers(1, &m.uiBuffer);
  gl::BindBuffer(GL_ARRAY_BUFFER, m.uiBuffer);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          Offset(offsetof(UiVertex, position)));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          Offset(offsetof(UiVertex, uv)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          Offset(offsetof(UiVertex, colour)));
  gl::EnableVertexAttribArray(3);
  gl::VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          Offset(offsetof(UiVertex, outline)));
  gl::EnableVertexAttribArray(4);
  gl::VertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          Offset(offsetof(UiVertex, mode)));
  gl::BindVertexArray(0);

  m.ready = true;
  // Texture 0: white, so untextured materials use the same shader path.
  const TextureHandle white = CreateTexture(MakeSolid(glm::vec4(1.0f), 2), false, true);
  (void)white;
  m.cloudTexture = CreateTexture(MakeCloudCover(), true, true, false);
  return true;
}

bool GlRenderer::ready() const {
  return impl_->ready;
}
const std::string& GlRenderer::rendererName() const {
  return impl_->name;
}
bool GlRenderer::isSoftware() const {
  return impl_->software;
}
const RenderStats& GlRenderer::stats() const {
  return impl_->stats;
}
void GlRenderer::SetShadowMapSize(int texels) {
  impl_->wantedShadowSize = std::clamp(texels, 0, 4096);
  impl_->force = true;
}
int GlRenderer::shadowMapSize() const {
  return impl_->wantedShadowSize;
}
int GlRenderer::width() const {
  return impl_->width;
}
int GlRenderer::height() const {
  return impl_->height;
}

MeshHandle GlRenderer::CreateMesh(const MeshGeometry& data) {
  Impl& m = *impl_;
  GpuMesh g;
  gl::GenVertexArrays(1, &g.vao);
  gl::BindVertexArray(g.vao);
  gl::GenBuffers(1, &g.vbo);
  gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          Offset(offsetof(Vertex, position)));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          Offset(offsetof(Vertex, normal)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, uv)));
  gl::EnableVertexAttribArray(8);
  gl::VertexAttribPointer(8, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, ao)));
  for (const Vertex& v : data.vertices) g.radius = std::max(g.radius, glm::length(v.position));
  gl::GenBuffers(1, &g.ibo);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
  g.indexCount = static_cast<GLsizei>(data.indices.size());
  gl::BindVertexArray(0);
  m.meshes.push_back(g);
  return static_cast<MeshHandle>(m.meshes.size() - 1);
}

namespace {

// The picture and, when asked, its mipmaps halved on the CPU with a 2x2 box filter, as
// the driver would: a software renderer's glGenerateMipmap compiles a blit shader on first
// use, a tenth of a second of start-up.
void Upload(const Bitmap& image, bool mipmaps) {
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
  if (!mipmaps) return;
  std::vector<uint8_t> level = image.rgba, next;
  int w = image.width, h = image.height;
  for (int lod = 1; w > 1 || h > 1; ++lod) {
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    next.assign(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4, 0);
    for (int y = 0; y < nh; ++y) {
      const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
      for (int x = 0; x < nw; ++x) {
        const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
        for (int c = 0; c < 4; ++c) {
          auto at = [&](int px, int py) {
            return static_cast<int>(
                level[(static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)) *
                          4 +
                      static_cast<size_t>(c)]);
          };
          next[(static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)) * 4 +
               static_cast<size_t>(c)] =
              static_cast<uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
        }
      }
    }
    gl::TexImage2D(GL_TEXTURE_2D, lod, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
    level.swap(next);
    w = nw;
    h = nh;
  }
}

}  // namespace

TextureHandle GlRenderer::CreateTexture(const Bitmap& image, bool smooth, bool repeat,
                                        bool mipmaps) {
  Impl& m = *impl_;
  // Nearest filtering never reads a smaller level.
  mipmaps = mipmaps && smooth;
  GLuint t = 0;
  gl::GenTextures(1, &t);
  gl::BindTexture(GL_TEXTURE_2D, t);
  Upload(image, mipmaps);
  // No anisotropic filtering: it stalls software renderers and is not needed side-on.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    smooth ? (mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR) : GL_NEAREST);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  m.textures.push_back(t);
  m.textureMips.push_back(mipmaps);
  return static_cast<TextureHandle>(m.textures.size() - 1);
}

TextureHandle GlRenderer::CreateAlphaTexture(int width, int height, const uint8_t* pixels) {
  Impl& m = *impl_;
  GLuint t = 0;
  gl::GenTextures(1, &t);
  gl::BindTexture(GL_TEXTURE_2D, t);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
  // WebGL has no texture swizzle: the (1, 1, 1, r) texels are stored as they are sampled.
  std::vector<uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4, 255);
  for (std::size_t i = 0, n = std::size_t(width) * std::size_t(height); i < n; ++i)
    rgba[i * 4 + 3] = pixels[i];
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
#else
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
#endif
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#ifndef __EMSCRIPTEN__
  // Sampled as (1, 1, 1, r): the same shader path as a white picture with alpha.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
#endif
  m.textures.push_back(t);
  m.textureMips.push_back(false);
  m.force = true;
  return static_cast<TextureHandle>(m.textures.size() - 1);
}

// Replaces the picture behind an existing handle; an unknown handle is ignored. Upload specifies
// the levels anew, so the new image may differ in size, while filtering and wrapping stay as they
// were created.
void GlRenderer::UpdateTexture(TextureHandle texture, const Bitmap& image) {
  Impl& m = *impl_;
  if (texture >= m.textures.size()) return;
  gl::BindTexture(GL_TEXTURE_2D, m.textures[texture]);
  Upload(image, m.textureMips[texture]);
  m.force = true;  // same handles, new pixels: the frame hash cannot see it
}

// Starts an empty record. clear() keeps the vectors' memory, so a steady scene soon stops
// allocating. The last hash and size survive, as EndFrame compares against them.
void GlRenderer::BeginFrame(int width, int height) {
  Impl& m = *impl_;
  m.width = width;
  m.height = height;
  m.stats = RenderStats{};
  m.scenes.clear();
  m.instances.clear();
  m.items.clear();
  m.billboards.clear();
  m.lines.clear();
  m.uiVertices.clear();
  m.uiRecords.clear();
}

// Opens a scene at the current ends of the shared arrays. The ranges stay empty until EndScene
// closes them, so without that call the scene's meshes, billboards and lines are not drawn.
void GlRenderer::BeginScene(const CameraView& camera, const Environment& env, bool clearAndSky) {
  Impl& m = *impl_;
  Impl::SceneRecord sr;
  sr.camera = camera;
  sr.env = env;
  sr.sky = clearAndSky;
  sr.itemBegin = sr.itemEnd = m.items.size();
  sr.billboardBegin = sr.billboardEnd = m.billboards.size();
  sr.lineBegin = sr.lineEnd = m.lines.size();
  m.scenes.push_back(sr);
}

void GlRenderer::Submit(MeshHandle mesh, TextureHandle texture, const glm::mat4& model,
                        glm::vec4 colour, float tile, bool castShadow) {
  Impl& m = *impl_;
  if (mesh == 0 || mesh >= m.meshes.size()) return;
  if (texture >= m.textures.size()) texture = 0;
  const uint64_t transparent = colour.a < 0.999f ? kClearBit : 0;
  const uint64_t noShadow = castShadow ? 0 : kNoShadowBit;
  m.items.push_back({transparent | noShadow | (static_cast<uint64_t>(mesh) << 32) | texture,
                     static_cast<uint32_t>(m.instances.size())});
  m.instances.push_back({model, colour, tile});
}

void GlRenderer::SubmitBillboard(glm::vec3 position, float size, glm::vec4 colour,
                                 glm::vec3 stretch) {
  impl_->billboards.push_back({glm::vec4(position, size), colour, glm::vec4(stretch, 0.0f)});
}

// Both ends carry the same colour. The pair has to stay together, because GL_LINES takes the
// vertices two by two.
void GlRenderer::SubmitLine(glm::vec3 a, glm::vec3 b, glm::vec4 colour) {
  impl_->lines.push_back({a, colour});
  impl_->lines.push_back({b, colour});
}

// Closes the scene opened last. Things submitted after this and before the next BeginScene fall in
// no scene's range and are not drawn.
void GlRenderer::EndScene() {
  Impl& m = *impl_;
  if (m.scenes.empty()) return;
  Impl::SceneRecord& sr = m.scenes.back();
  sr.itemEnd = m.items.size();
  sr.billboardEnd = m.billboards.size();
  sr.lineEnd = m.lines.size();
}

void GlRenderer::DrawUi(const std::vector<UiVertex>& vertices, TextureHandle texture) {
  Impl& m = *impl_;
  if (vertices.empty()) return;
  if (texture >= m.textures.size()) texture = 0;
  const size_t begin = m.uiVertices.size();
  m.uiVertices.insert(m.uiVertices.end(), vertices.begin(), vertices.end());
  const bool pictures = std::all_of(vertices.begin(), vertices.end(),
                                    [](const UiVertex& v) { return v.mode == 0.0f; });
  m.uiRecords.push_back({texture, begin, m.uiVertices.size(), pictures});
}

void GlRenderer::ForceNextFrame() {
  impl_->force = true;
}

bool GlRenderer::EndFrame() {
  Impl& m = *impl_;
  const size_t hash = m.Hash();
  if (!m.force && hash == m.lastHash && m.width == m.lastWidth && m.height == m.lastHeight) {
    m.stats.drawn = false;
    return false;
  }
  m.force = false;
  m.lastHash = hash;
  m.lastWidth = m.width;
  m.lastHeight = m.height;
  m.stats.drawn = true;

  gl::Viewport(0, 0, m.width, m.height);
  gl::DepthMask(GL_TRUE);
  const glm::vec3 clear = m.scenes.empty() ? glm::vec3(0.0f) : m.scenes.front().env.skyHorizon;
  gl::ClearColor(clear.r, clear.g, clear.b, 1.0f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (const Impl::SceneRecord& sr : m.scenes) m.DrawScene(sr);
  if (!m.uiRecords.empty()) {
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);  // y-down pixel space winds the other way
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const glm::vec2 screen(static_cast<float>(m.width), static_cast<float>(m.height));
    for (const auto& [program, screenAt, texAt] :
         {std::tuple{m.uiProgram, m.uiScreen, m.uiTex},
          std::tuple{m.uiPictureProgram, m.uiPictureScreen, m.uiPictureTex}}) {
      gl::UseProgram(program);
      gl::Uniform2f(screenAt, screen.x, screen.y);
      gl::Uniform1i(texAt, 0);
    }
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindVertexArray(m.uiVao);
    m.Stream(m.uiBuffer, m.uiCapacity, m.uiVertices);
    int current = -1;  // 1: the pictures' program in use
    for (const Impl::UiRecord& u : m.uiRecords) {
      if (int(u.pictures) != current) {
        current = int(u.pictures);
        gl::UseProgram(u.pictures ? m.uiPictureProgram : m.uiProgram);
      }
      gl::BindTexture(GL_TEXTURE_2D, m.textures[u.texture]);
      gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(u.begin),
                     static_cast<GLsizei>(u.end - u.begin));
      ++m.stats.drawCalls;
    }
    m.stats.uiVertices = static_cast<int>(m.uiVertices.size());
    gl::BindVertexArray(0);
    gl::Disable(GL_BLEND);
  }
  return true;
}

// One scene: shadow map, opaque meshes, the sky behind them, see-through meshes, debug
// lines, particles.
void GlRenderer::Impl::DrawScene(const SceneRecord& sr) {
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  const bool meshes = sr.itemEnd > sr.itemBegin && EnsureLit(false);
  ShadowFrame shadow;
  const bool shadowed = meshes && PlanShadow(sr, shadow);
  const size_t opaqueEnd = meshes ? SortItems(sr, shadowed ? &shadow : nullptr) : 0;
  if (shadowed) DrawShadowMap(shadow);

  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);
  gl::FrontFace(GL_CCW);
  if (meshes) DrawGroups(sr, 0, opaqueEnd, shadowed ? &shadow : nullptr);
  // The sky goes after the opaque meshes at the far plane, so the depth test spares
  // every pixel they cover (a software rasteriser pays for each one).
  if (sr.sky) DrawSky(sr);
  if (meshes && opaqueEnd < groups.size()) {
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::DepthMask(GL_FALSE);
    DrawGroups(sr, opaqueEnd, groups.size(), shadowed ? &shadow : nullptr);
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
  }
  DrawLines(sr);
  DrawParticles(sr);
  gl::BindVertexArray(0);
}

size_t GlRenderer::Impl::SortItems(const SceneRecord& sr, const ShadowFrame* shadow) {
  sceneItems.assign(items.begin() + static_cast<std::ptrdiff_t>(sr.itemBegin),
                    items.begin() + static_cast<std::ptrdiff_t>(sr.itemEnd));
  // The view's six planes (inward), for the bounding spheres of what is drawn.
  const glm::mat4 vp = sr.camera.projection * sr.camera.view;
  glm::vec4 planes[6];
  for (int i = 0; i < 3; ++i) {
    const glm::vec4 row(vp[0][i], vp[1][i], vp[2][i], vp[3][i]);
    const glm::vec4 w(vp[0][3], vp[1][3], vp[2][3], vp[3][3]);
    planes[2 * i] = w + row;
    planes[2 * i + 1] = w - row;
  }
  for (glm::vec4& p : planes) p /= std::max(glm::length(glm::vec3(p)), 1e-12f);
  for (DrawItem& d : sceneItems) {
    const Instance& in = instances[d.instance];
    const auto mesh = static_cast<uint32_t>((d.key >> 32) & kMeshMask);
    const float r = meshes[mesh].radius * MaxScale(in.model);
    const glm::vec4 centre(glm::vec3(in.model[3]), 1.0f);
    for (const glm::vec4& p : planes) {
      if (glm::dot(p, centre) < -r) {
        d.key |= kUnseenBit;
        break;
      }
    }
    // Whatever lies wholly outside the shadow map's box is lit the same without it, by the
    // cheaper program.
    if (!shadow) {
      d.key |= kUnshadedBit;
      continue;
    }
    const glm::vec3 p = glm::vec3(shadow->lightView * in.model[3]);
    if (std::abs(p.x - shadow->centre.x) > shadow->radius + r ||
        std::abs(p.y - shadow->centre.y) > shadow->radius + r || p.z + r < shadow->nearZ ||
        p.z - r > shadow->farZ)
      d.key |= kUnshadedBit;
  }
  std::sort(sceneItems.begin(), sceneItems.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.key < b.key || (a.key == b.key && a.instance < b.instance);
  });
  sorted.resize(sceneItems.size());
  for (size_t i = 0; i < sceneItems.size(); ++i) sorted[i] = instances[sceneItems[i].instance];
  Stream(instanceBuffer, instanceCapacity, sorted);
  // One draw per key, nearest first among the opaque ones: what a near draw covers, the
  // depth test then spares the far ones' pixel work. By the centre: a floor reaching under
  // the camera still goes after the props standing on it.
  const glm::mat4 worldToView = sr.camera.view;
  groups.clear();
  for (size_t i = 0; i < sceneItems.size() && !(sceneItems[i].key & kUnseenBit); ++i) {
    // The view looks along +z.
    const float depth = (worldToView * sorted[i].model[3]).z;
    if (groups.empty() || sceneItems[groups.back().end - 1].key != sceneItems[i].key)
      groups.push_back({i, i + 1, depth});
    else {
      groups.back().end = i + 1;
      groups.back().depth = std::min(groups.back().depth, depth);
    }
  }
  const auto firstClear = std::find_if(groups.begin(), groups.end(), [&](const DrawGroup& g) {
    return (sceneItems[g.begin].key & kClearBit) != 0;
  });
  // Shadowed draws first, then the rest, each nearest first.
  std::stable_sort(groups.begin(), firstClear, [&](const DrawGroup& a, const DrawGroup& b) {
    const bool ua = (sceneItems[a.begin].key & kUnshadedBit) != 0;
    const bool ub = (sceneItems[b.begin].key & kUnshadedBit) != 0;
    return ua != ub ? ub : a.depth < b.depth;
  });
  return static_cast<size_t>(firstClear - groups.begin());
}

void GlRenderer::Impl::AllocateShadowTexture(int size) {
  if (!shadowTex) gl::GenTextures(1, &shadowTex);
  gl::BindTexture(GL_TEXTURE_2D, shadowTex);
  // 16 bits split the light's box (under 200 m deep) finer than the surface offset.
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  shadowSize = 0;  // no framebuffer is ready for this size yet
}

bool GlRenderer::Impl::EnsureShadowTarget(int texels) {
  if (shadowBroken || texels <= 0) return false;
  if (shadowSize == texels && shadowFbo) return true;
  AllocateShadowTexture(texels);
  if (!shadowFbo) gl::GenFramebuffers(1, &shadowFbo);
  gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
  const GLenum none = GL_NONE;
  gl::DrawBuffers(1, &none);
  gl::ReadBuffer(GL_NONE);
  const bool complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    shadowBroken = true;
    Log::Warning("Renderer: this driver cannot draw into a depth texture; no shadows");
    return false;
  }
  shadowSize = texels;
  return true;
}

bool GlRenderer::Impl::PlanShadow(const SceneRecord& sr, ShadowFrame& frame) {
  if (sr.env.shadowDistance <= 0.0f || wantedShadowSize <= 0) return false;
  // About 8 cm a texel is enough: a small view (a turntable) takes a small map.
  const float side =
      2.0f * FitShadowFrame(sr.camera, sr.env.lightDirection, sr.env.shadowDistance, 1).radius;
  int texels = 256;
  while (texels < wantedShadowSize && float(texels) * 1.5f < side / 0.08f) texels *= 2;
  if (!EnsureShadowTarget(std::min(texels, wantedShadowSize)) || !EnsureShadow() ||
      !EnsureLit(true))
    return false;
  frame = FitShadowFrame(sr.camera, sr.env.lightDirection, sr.env.shadowDistance, shadowSize);
  return true;
}

void GlRenderer::Impl::DrawShadowMap(const ShadowFrame& frame) {
  // Casters: opaque instances whose bounds reach into the light's box, grouped by mesh
  // alone (the map does not care for textures).
  shadowOrder.clear();
  for (size_t i = 0; i < sceneItems.size(); ++i) {
    if (sceneItems[i].key & (kNoShadowBit | kClearBit)) continue;
    const Instance& in = sorted[i];
    const auto mesh = static_cast<uint32_t>((sceneItems[i].key >> 32) & kMeshMask);
    const float r = meshes[mesh].radius * MaxScale(in.model);
    const glm::vec3 p = glm::vec3(frame.lightView * in.model[3]);
    if (std::abs(p.x - frame.centre.x) > frame.radius + r ||
        std::abs(p.y - frame.centre.y) > frame.radius + r || p.z + r < frame.nearZ ||
        p.z - r > frame.farZ)
      continue;
    shadowOrder.emplace_back(mesh, static_cast<uint32_t>(i));
  }
  std::sort(shadowOrder.begin(), shadowOrder.end());
  shadowInstances.clear();
  shadowRuns.clear();
  for (const auto& [mesh, index] : shadowOrder) {
    if (shadowRuns.empty() || shadowRuns.back().mesh != mesh)
      shadowRuns.push_back({mesh, shadowInstances.size(), shadowInstances.size()});
    shadowInstances.push_back(sorted[index]);
    shadowRuns.back().end = shadowInstances.size();
  }

  gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  gl::Viewport(0, 0, shadowSize, shadowSize);
  gl::DepthMask(GL_TRUE);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  if (!shadowInstances.empty()) {
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    // Both faces: open meshes (planes, flags) cast too; the offset keeps surfaces off themselves.
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(1.5f, 3.0f);
    gl::UseProgram(shadowProgram);
    gl::UniformMatrix4fv(shadowLightViewProj, 1, GL_FALSE, glm::value_ptr(frame.lightViewProj));
    Stream(shadowBuffer, shadowCapacity, shadowInstances);
    for (const ShadowRun& run : shadowRuns) {
      const GpuMesh& g = meshes[run.mesh];
      gl::BindVertexArray(g.vao);
      SetupInstanceAttributes(run.begin, shadowBuffer);
      const auto count = static_cast<GLsizei>(run.end - run.begin);
      gl::DrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, count);
      ++stats.drawCalls;
      stats.shadowCasters += count;
    }
    gl::Disable(GL_POLYGON_OFFSET_FILL);
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::Viewport(0, 0, width, height);
}

bool GlRenderer::Impl::UseLit(const SceneRecord& sr, const ShadowFrame* shadow) {
  if (!EnsureLit(shadow != nullptr)) return false;
  const LitProgram& p = shadow ? litShadowed : lit;
  const CameraView& camera = sr.camera;
  const Environment& env = sr.env;
  const glm::mat4 viewProj = camera.projection * camera.view;
  gl::UseProgram(p.id);
  gl::UniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  gl::Uniform3fv(p.camera, 1, glm::value_ptr(camera.position));
  // The view's +Z in world space is the third row of the view matrix.
  const glm::vec3 forward =
      glm::normalize(glm::vec3(camera.view[0][2], camera.view[1][2], camera.view[2][2]));
  gl::Uniform3fv(p.cameraForward, 1, glm::value_ptr(forward));
  const glm::vec3 dir = glm::normalize(env.lightDirection);
  const glm::vec3 light = env.lightColour * env.lightIntensity;
  gl::Uniform3fv(p.lightDir, 1, glm::value_ptr(dir));
  gl::Uniform3fv(p.lightColour, 1, glm::value_ptr(light));
  gl::Uniform3fv(p.ambient, 1, glm::value_ptr(env.ambient));
  // Light from the open sky: the ambient tinted by the sky's top.
  const glm::vec3 skyAmbient = env.ambient + env.skyTop * 0.08f;
  gl::Uniform3fv(p.skyAmbient, 1, glm::value_ptr(skyAmbient));
  gl::Uniform3fv(p.fogColour, 1, glm::value_ptr(env.fogColour));
  gl::Uniform2f(p.fog, env.fogStart, std::max(env.fogEnd, env.fogStart + 0.01f));
  gl::Uniform1f(p.rim, env.rim);
  gl::Uniform1i(p.tex, 0);
  if (shadow) {
    gl::Uniform1i(p.shadow, 1);
    gl::UniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadow->lookup));
    gl::Uniform1f(p.shadowOffset, shadow->texelWorld * 1.5f);
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, shadowTex);
    gl::ActiveTexture(GL_TEXTURE0);
  }
  return true;
}

void GlRenderer::Impl::DrawGroups(const SceneRecord& sr, size_t begin, size_t end,
                                  const ShadowFrame* shadow) {
  int current = -1;  // the program in use: 0 plain, 1 shadowed
  for (size_t i = begin; i < end; ++i) {
    const DrawGroup& group = groups[i];
    const uint64_t key = sceneItems[group.begin].key;
    const int want = shadow && !(key & kUnshadedBit) ? 1 : 0;
    if (want != current) {
      if (!UseLit(sr, want ? shadow : nullptr)) return;
      current = want;
    }
    const auto mesh = static_cast<uint32_t>((key >> 32) & kMeshMask);
    const auto texture = static_cast<uint32_t>(key & 0xffffffff);
    const GpuMesh& g = meshes[mesh];
    gl::BindVertexArray(g.vao);
    SetupInstanceAttributes(group.begin, instanceBuffer);
    gl::BindTexture(GL_TEXTURE_2D, textures[texture]);
    const auto count = static_cast<GLsizei>(group.end - group.begin);
    gl::DrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++stats.drawCalls;
    stats.instances += count;
    stats.triangles += count * g.indexCount / 3;
  }
}

void GlRenderer::Impl::DrawSky(const SceneRecord& sr) {
  const CameraView& camera = sr.camera;
  const Environment& env = sr.env;
  gl::Disable(GL_CULL_FACE);
  gl::Disable(GL_BLEND);
  gl::DepthMask(GL_FALSE);
  gl::UseProgram(skyProgram);
  const glm::mat4 inv = glm::inverse(camera.projection * camera.view);
  gl::UniformMatrix4fv(skyInvViewProj, 1, GL_FALSE, glm::value_ptr(inv));
  gl::Uniform3fv(skyCamera, 1, glm::value_ptr(camera.position));
  gl::Uniform3fv(skyTop, 1, glm::value_ptr(env.skyTop));
  gl::Uniform3fv(skyHorizon, 1, glm::value_ptr(env.skyHorizon));
  gl::Uniform3fv(skyBottom, 1, glm::value_ptr(env.skyBottom));
  const glm::vec3 toSun = -glm::normalize(env.lightDirection);
  gl::Uniform3fv(skySunDir, 1, glm::value_ptr(toSun));
  gl::Uniform3fv(skySunColour, 1, glm::value_ptr(env.sunColour));
  gl::Uniform4fv(
      skyCloud, 1,
      glm::value_ptr(glm::vec4(env.cloudColour, std::clamp(env.cloudCover, 0.0f, 1.0f))));
  gl::Uniform1i(skyCloudTex, 0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, textures[cloudTexture]);
  gl::BindVertexArray(emptyVao);
  gl::DrawArrays(GL_TRIANGLES, 0, skyVertices);
  ++stats.drawCalls;
  gl::DepthMask(GL_TRUE);
  gl::Enable(GL_CULL_FACE);
}

void GlRenderer::Impl::DrawLines(const SceneRecord& sr) {
  if (sr.lineEnd <= sr.lineBegin || !EnsureLine()) return;
  const glm::mat4 viewProj = sr.camera.projection * sr.camera.view;
  gl::Disable(GL_DEPTH_TEST);
  gl::UseProgram(lineProgram);
  gl::UniformMatrix4fv(lineViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  gl::BindVertexArray(lineVao);
  sceneLines.assign(lines.begin() + static_cast<std::ptrdiff_t>(sr.lineBegin),
                    lines.begin() + static_cast<std::ptrdiff_t>(sr.lineEnd));
  Stream(lineBuffer, lineCapacity, sceneLines);
  gl::DrawArrays(GL_LINES, 0, static_cast<GLsizei>(sceneLines.size()));
  ++stats.drawCalls;
  gl::Enable(GL_DEPTH_TEST);
}

void GlRenderer::Impl::DrawParticles(const SceneRecord& sr) {
  if (sr.billboardEnd <= sr.billboardBegin || !EnsureParticle()) return;
  const CameraView& camera = sr.camera;
  const glm::mat4 viewProj = camera.projection * camera.view;
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl::DepthMask(GL_FALSE);
  gl::UseProgram(particleProgram);
  gl::UniformMatrix4fv(partViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  const glm::mat4 inv = glm::inverse(camera.view);
  const glm::vec3 right = glm::normalize(glm::vec3(inv[0]));
  const glm::vec3 up = glm::normalize(glm::vec3(inv[1]));
  gl::Uniform3fv(partRight, 1, glm::value_ptr(right));
  gl::Uniform3fv(partUp, 1, glm::value_ptr(up));
  gl::BindVertexArray(quadVao);
  sceneBillboards.assign(billboards.begin() + static_cast<std::ptrdiff_t>(sr.billboardBegin),
                         billboards.begin() + static_cast<std::ptrdiff_t>(sr.billboardEnd));
  Stream(billboardBuffer, billboardCapacity, sceneBillboards);
  gl::DrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(sceneBillboards.size()));
  ++stats.drawCalls;
  stats.particles += static_cast<int>(sceneBillboards.size());
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
}

// Copies the framebuffer at the size given to BeginFrame into `out`, top row first. It returns
// false, with `out` unchanged, before Init or without a valid size.
bool GlRenderer::ReadPixels(Bitmap& out) {
  Impl& m = *impl_;
  if (!m.ready || m.width <= 0 || m.height <= 0) return false;
  out = Bitmap(m.width, m.height);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, m.width, m.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  // GL's rows run bottom-up.
  const size_t row = static_cast<size_t>(m.width) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows from the outside in. With 5 rows, 0 and 4 then 1 and 3 change places, and the
  // middle one stays where it is.
  for (int y = 0; y < m.height / 2; ++y) {
    uint8_t* a = &out.rgba[static_cast<size_t>(y) * row];
    uint8_t* b = &out.rgba[static_cast<size_t>(m.height - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  // Blending leaves varying alpha in the framebuffer, so every fourth byte is set to opaque.
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return true;
}

}  // namespace eng
