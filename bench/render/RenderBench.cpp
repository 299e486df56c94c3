// Frame time of a scene through our renderer next to bare OpenGL loops in the same
// process, window and context: one draws the scene's meshes alone, instanced and lit;
// the other draws the same triangles as ours (meshes with their textures, the sky grid,
// the particles and the interface of our last frame) with the plainest shaders.
//
//   bench_render [--scene Sandbox] [--seconds 4] [--width 1280 --height 720] [--boxes N]
//
// Run it under Xvfb (xvfb-run -a -s "-screen 0 1280x720x24") for the windowed figure,
// or without a display for the offscreen driver. Vsync is off and there is no frame
// cap, so each figure is the time a frame takes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "bench/render/BenchWindow.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/SceneFiles.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/sdl/SdlWindow.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UiPainter.h"
#include "engine/render/internal/Gl.h"
#include "engine/render/ui/UiDrawer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiTypes.h"
#include "game/RegisterGameTypes.h"
#include "vehiclekit/KitTypes.h"

namespace {

using WallClock = std::chrono::steady_clock;

// Takes the samples by value, so the sort leaves the caller's list in the order measured. An even
// count gives the upper of the two middle values: of 1, 2, 3, 4 it returns 3. An empty list gives
// 0, which the ratios printed at the end test for before dividing.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// None of these shader texts starts with a version line, because Build puts one in front. The
// model matrix arrives as four vec4 columns in locations 3 to 6 and the colour in 7, so these
// numbers must agree with the attribute set-up in meshesFor.
const char* kBareVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColour;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColour;
out vec2 vUv;
void main() {
  vUv = aUv;
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vNormal = mat3(model) * aNormal;
  vColour = aColour;
  gl_Position = uViewProj * model * vec4(aPos, 1.0);
}
)";
// uLightDir is the way the light travels, hence the minus sign. A surface facing the light gets
// 0.4 + 0.6 = 1.0 of its colour and one turned away keeps 0.4. With uTextured at 0 the texture is
// left out and the instance colour stands alone.
const char* kBareFs = R"(
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
uniform vec3 uLightDir;
uniform sampler2D uTex;
uniform float uTextured;
out vec4 fragColour;
void main() {
  float d = max(dot(normalize(vNormal), -uLightDir), 0.0);
  vec4 base = uTextured > 0.5 ? texture(uTex, vUv) * vColour : vColour;
  fragColour = vec4(base.rgb * (0.4 + 0.6 * d), base.a);
}
)";

// The bare loop's extras: the same sky grid, particle quads and interface triangles as
// ours, each with the plainest shader that draws them.
const char* kFlatVs = R"(
layout(location = 0) in vec2 aPos;
void main() { gl_Position = vec4(aPos, 1.0, 1.0); }
)";
const char* kFlatFs = R"(
uniform vec4 uColour;
out vec4 fragColour;
void main() { fragColour = uColour; }
)";
// The corner offset is added in world x and y, so the quads stay parallel to that plane and do not
// turn to the camera. Corners run from -0.5 to 0.5, which makes w the full edge length: a size of
// 2 reaches 1 unit each way.
const char* kQuadVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPosSize;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProj;
out vec4 vColour;
void main() {
  vColour = aColour;
  gl_Position = uViewProj * vec4(aPosSize.xyz + vec3(aCorner, 0.0) * aPosSize.w, 1.0);
}
)";
const char* kColourFs = R"(
in vec4 vColour;
out vec4 fragColour;
void main() { fragColour = vColour; }
)";
// Turns pixels with y down into clip space with y up. On a 1280x720 screen (0, 0) becomes (-1, 1),
// (640, 360) becomes (0, 0) and (1280, 720) becomes (1, -1).
const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColour;
void main() {
  vUv = aUv;
  vColour = aColour;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";
const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTex;
out vec4 fragColour;
void main() { fragColour = texture(uTex, vUv) * vColour; }
)";

GLuint Build(bool gles, const char* vs, const char* fs) {
  const std::string pre =
      gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
  auto compile = [&](GLenum type, const char* body) {
    const GLuint s = eng::gl::CreateShader(type);
    const std::string src = pre + body;
    const char* p = src.c_str();
    eng::gl::ShaderSource(s, 1, &p, nullptr);
    eng::gl::CompileShader(s);
    return s;
  };
  const GLuint p = eng::gl::CreateProgram();
  eng::gl::AttachShader(p, compile(GL_VERTEX_SHADER, vs));
  eng::gl::AttachShader(p, compile(GL_FRAGMENT_SHADER, fs));
  eng::gl::LinkProgram(p);
  return p;
}

GLuint BuildBare(bool gles) {
  return Build(gles, kBareVs, kBareFs);
}

// The GL objects of one mesh part, with the instances waiting to be drawn from it. The single
// instance buffer is refilled for each texture group before that group's draw. Copying the struct
// copies the GL names and not the objects behind them.
struct BareMesh {
  GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
  GLsizei indexCount = 0;
  // Per texture (0: none): 20 floats an instance, matrix and colour.
  std::map<GLuint, std::vector<float>> instanceData;
};

}  // namespace

int main(int argc, char** argv) {
  std::string scene = "Sandbox";
  double seconds = 4;
  int width = 1280, height = 720, boxes = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--boxes")) boxes = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--scene"))
      scene = argv[i + 1];
    else if (!std::strcmp(argv[i], "--seconds"))
      seconds = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--width"))
      width = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--height"))
      height = std::atoi(argv[i + 1]);
  }
  eng::Log::SetEcho(false);
  if (const char* root = std::getenv("SKYSTUNT_CONTENT_DIR")) eng::SetContentRoot(root);
  // Every type the game's scenes use (the Sandbox holds the kit's car).
  eng::RegisterUiTypes();
  eng::RegisterRenderTypes();
  eng::RegisterAudioTypes();
  eng::RegisterPhysicsTypes();
  vkit::RegisterTypes();
  eng::RegisterTweenTypes();
  game::RegisterGameTypes();  // the menu scenes hold the game's screens
  eng::EngineOptions eo;
  eo.clock = eng::MakeRealClock();
  eo.scenes = std::make_unique<eng::data::FileSceneSource>();
  eng::Engine engine(std::move(eo));
  engine.System<eng::UISystem>();
  eng::InstallUiDrawer(engine);

  std::unique_ptr<eng::SdlWindow> window;
  eng::GlRenderer renderer;
  if (!bench::OpenBenchWindow(engine, width, height, "bench_render", window, renderer)) return 1;
  eng::RenderSystem& rs = engine.System<eng::RenderSystem>();
  if (!engine.LoadSceneNow(scene)) {
    std::fprintf(stderr, "bench_render: scene %s does not load\n", scene.c_str());
    for (const auto& l : eng::Log::Lines()) std::fprintf(stderr, "  %s\n", l.text.c_str());
    return 1;
  }
  int w = 0, h = 0;
  window->DrawableSize(w, h);
  // Extra lit boxes in a wall in front of the camera (the scaling figure).
  if (boxes > 0) {
    eng::Material* mat = eng::RenderAssets::Instance().FindMaterial("Ramp");
    eng::Camera* cam = eng::Camera::main();
    const eng::Vec3 base = cam ? cam->transform().position() + cam->transform().forward() * 40.0f
                               : eng::Vec3(0, 0, 40);
    const int cols = 50;
    for (int i = 0; i < boxes; ++i) {
      auto& go = engine.CreateGameObject("Box" + std::to_string(i));
      auto& mr = go.AddComponent<eng::MeshRenderer>();
      if (mat) mr.sharedMaterials = {eng::data::AssetRef<eng::Material>(mat, "Ramp")};
      const eng::Vec3 right = cam ? cam->transform().right() : eng::Vec3(1, 0, 0);
      go.transform().SetPosition(base + right * (float(i % cols) - cols / 2.0f) * 1.2f +
                                 eng::Vec3(0, 1, 0) * (float(i / cols) - 20.0f) * 1.2f);
      go.transform().SetEulerAngles({float(i % 7) * 10.0f, float(i % 11) * 9.0f, 0});
    }
  }

  // Ours: the whole frame (engine, walk, submission, GL, swap). Every frame is drawn.
  std::vector<double> ours, submit, glCalls;
  const auto warm = WallClock::now();
  for (int i = 0; i < 20; ++i) {  // shader compiles and first uploads
    renderer.ForceNextFrame();
    engine.Frame();
    window->Swap();
  }
  (void)warm;
  auto end = WallClock::now() + std::chrono::duration<double>(seconds);
  int triangles = 0, instances = 0, drawCalls = 0;
  while (WallClock::now() < end) {
    const auto t0 = WallClock::now();
    renderer.ForceNextFrame();
    engine.Frame();
    window->Swap();
    ours.push_back(std::chrono::duration<double>(WallClock::now() - t0).count());
    submit.push_back(rs.submitSeconds());
    glCalls.push_back(rs.executeSeconds());
    triangles = renderer.stats().triangles;
    instances = renderer.stats().instances;
    drawCalls = renderer.stats().drawCalls;
  }

  // The interface triangles and particles of the last frame, for the bare loop.
  rs.PaintOverlays(w, h);
  const std::vector<eng::UiVertex> uiVertices = rs.painter().vertices();
  std::vector<float> particles;  // x y z size r g b a
  for (eng::ParticleSystem* ps : engine.FindObjectsOfType<eng::ParticleSystem>()) {
    for (const eng::Particle& p : ps->simulation().particles()) {
      const glm::vec4 c = ps->simulation().ColourOf(p);
      particles.insert(particles.end(), {p.position.x, p.position.y, p.position.z,
                                         ps->simulation().SizeOf(p), c.r, c.g, c.b, c.a});
    }
  }
  const bool gles = window->gles();
  const GLuint flatProgram = Build(gles, kFlatVs, kFlatFs);
  const GLuint quadProgram = Build(gles, kQuadVs, kColourFs);
  const GLuint uiProgram = Build(gles, kUiVs, kUiFs);
  std::vector<float> grid;
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 8; ++c) {
      const float x0 = -1 + c / 4.0f, x1 = x0 + 0.25f, y0 = -1 + r / 16.0f, y1 = y0 + 0.0625f;
      grid.insert(grid.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
    }
  GLuint skyVao = 0, skyVbo = 0, quadVao = 0, quadVbo = 0, partVbo = 0, uiVao = 0, uiVbo = 0,
         uiTex = 0;
  eng::gl::GenVertexArrays(1, &skyVao);
  eng::gl::BindVertexArray(skyVao);
  eng::gl::GenBuffers(1, &skyVbo);
  eng::gl::BindBuffer(GL_ARRAY_BUFFER, skyVbo);
  eng::gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(grid.size() * 4), grid.data(), GL_STATIC_DRAW);
  eng::gl::EnableVertexAttribArray(0);
  eng::gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                           -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
  eng::gl::GenVertexArrays(1, &quadVao);
  eng::gl::BindVertexArray(quadVao);
  eng::gl::GenBuffers(1, &quadVbo);
  eng::gl::BindBuffer(GL_ARRAY_BUFFER, quadVbo);
  eng::gl::BufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  eng::gl::EnableVertexAttribArray(0);
  eng::gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  eng::gl::GenBuffers(1, &partVbo);
  eng::gl::BindBuffer(GL_ARRAY_BUFFER, partVbo);
  eng::gl::EnableVertexAttribArray(1);
  eng::gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, nullptr);
  eng::gl::VertexAttribDivisor(1, 1);
  eng::gl::EnableVertexAttribArray(2);
  eng::gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
  eng::gl::VertexAttribDivisor(2, 1);
  eng::gl::GenVertexArrays(1, &uiVao);
  eng::gl::BindVertexArray(uiVao);
  eng::gl::GenBuffers(1, &uiVbo);
  eng::gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo);
  eng::gl::EnableVertexAttribArray(0);
  eng::gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(eng::UiVertex), nullptr);
  eng::gl::EnableVertexAttribArray(1);
  eng::gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(eng::UiVertex),
                               reinterpret_cast<void*>(8));
  eng::gl::EnableVertexAttribArray(2);
  eng::gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(eng::UiVertex),
                               reinterpret_cast<void*>(16));
  // The painter lets its picture go once uploaded; the bare path needs its own copy.
  rs.painter().sprites().EnsurePixels();
  const eng::Bitmap& atlas = rs.painter().sprites().atlas();
  eng::gl::GenTextures(1, &uiTex);
  eng::gl::BindTexture(GL_TEXTURE_2D, uiTex);
  eng::gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas.width, atlas.height, 0, GL_RGBA,
                      GL_UNSIGNED_BYTE, atlas.rgba.data());
  eng::gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  eng::gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  eng::gl::BindVertexArray(0);

  // Bare: the same meshes and poses from the scene, drawn straight.
  const GLuint program = BuildBare(window->gles());
  const GLint viewProjLoc = eng::gl::GetUniformLocation(program, "uViewProj");
  const GLint lightLoc = eng::gl::GetUniformLocation(program, "uLightDir");
  std::vector<BareMesh> meshes;
  std::unordered_map<std::string, std::vector<std::pair<size_t, int>>> byName;
  auto meshesFor = [&](const std::string& name) -> const std::vector<std::pair<size_t, int>>& {
    auto it = byName.find(name);
    if (it != byName.end()) return it->second;
    std::vector<std::pair<eng::MeshGeometry, int>> parts;
    eng::MeshGeometry prim;
    if (eng::MakePrimitive(name, prim))
      parts.emplace_back(prim, 0);
    else
      eng::LoadModel(name, parts, nullptr);
    std::vector<std::pair<size_t, int>> ids;
    for (auto& [data, slot] : parts) {
      BareMesh m;
      eng::gl::GenVertexArrays(1, &m.vao);
      eng::gl::BindVertexArray(m.vao);
      eng::gl::GenBuffers(1, &m.vbo);
      eng::gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
      eng::gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(eng::Vertex)),
                          data.vertices.data(), GL_STATIC_DRAW);
      eng::gl::EnableVertexAttribArray(0);
      eng::gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(eng::Vertex), nullptr);
      eng::gl::EnableVertexAttribArray(1);
      eng::gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(eng::Vertex),
                                   reinterpret_cast<void*>(offsetof(eng::Vertex, normal)));
      eng::gl::EnableVertexAttribArray(2);
      eng::gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(eng::Vertex),
                                   reinterpret_cast<void*>(offsetof(eng::Vertex, uv)));
      eng::gl::GenBuffers(1, &m.ibo);
      eng::gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
      eng::gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * 4),
                          data.indices.data(), GL_STATIC_DRAW);
      m.indexCount = GLsizei(data.indices.size());
      eng::gl::GenBuffers(1, &m.instances);
      eng::gl::BindBuffer(GL_ARRAY_BUFFER, m.instances);
      for (int c = 0; c < 5; ++c) {
        eng::gl::EnableVertexAttribArray(GLuint(3 + c));
        eng::gl::VertexAttribPointer(GLuint(3 + c), 4, GL_FLOAT, GL_FALSE, 80,
                                     reinterpret_cast<void*>(size_t(16 * c)));
        eng::gl::VertexAttribDivisor(GLuint(3 + c), 1);
      }
      meshes.push_back(m);
      ids.emplace_back(meshes.size() - 1, slot);
    }
    return byName.emplace(name, ids).first->second;
  };
  const GLint texLoc = eng::gl::GetUniformLocation(program, "uTex");
  const GLint texturedLoc = eng::gl::GetUniformLocation(program, "uTextured");
  std::vector<double> bareFlat, bareTextured;
  int bareTriangles = 0;
  for (bool textured : {false, true}) {
    for (BareMesh& m : meshes) m.instanceData.clear();
    std::map<const eng::Texture*, GLuint> textures;
    auto textureFor = [&](const eng::Texture* t) -> GLuint {
      if (!t) return 0;
      auto it = textures.find(t);
      if (it != textures.end()) return it->second;
      GLuint id = 0;
      eng::gl::GenTextures(1, &id);
      eng::gl::BindTexture(GL_TEXTURE_2D, id);
      eng::gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA,
                          GL_UNSIGNED_BYTE, t->image().rgba.data());
      eng::gl::GenerateMipmap(GL_TEXTURE_2D);
      eng::gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
      eng::gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      return textures.emplace(t, id).first->second;
    };
    for (eng::MeshRenderer* mr : engine.FindObjectsOfType<eng::MeshRenderer>()) {
      const eng::Mat4& model = mr->transform().localToWorldMatrix();
      for (const auto& [id, slot] : meshesFor(mr->mesh)) {
        const eng::Material* mat = mr->MaterialAt(size_t(slot));
        const glm::vec4 c =
            mat ? glm::vec4(mat->color.r, mat->color.g, mat->color.b, 1) : glm::vec4(1);
        auto& d =
            meshes[id].instanceData[textured ? textureFor(mat ? mat->mainTexture : nullptr) : 0];
        d.insert(d.end(), glm::value_ptr(model), glm::value_ptr(model) + 16);
        d.insert(d.end(), {c.r, c.g, c.b, c.a});
      }
    }
    eng::Camera* cam = eng::Camera::main();
    const glm::mat4 viewProj =
        cam ? cam->ProjectionMatrix(float(w) / float(h)) * cam->ViewMatrix() : glm::mat4(1);
    const glm::vec3 lightDir = glm::normalize(glm::vec3(0.4f, -0.8f, 0.45f));
    std::vector<double>& bare = textured ? bareTextured : bareFlat;
    for (int pass = 0; pass < 2; ++pass) {
      end = WallClock::now() + std::chrono::duration<double>(pass == 0 ? 0.3 : seconds);
      while (WallClock::now() < end) {
        const auto t0 = WallClock::now();
        eng::gl::Viewport(0, 0, w, h);
        eng::gl::ClearColor(0.6f, 0.8f, 1.0f, 1);
        eng::gl::Enable(GL_DEPTH_TEST);
        eng::gl::Enable(GL_CULL_FACE);
        eng::gl::DepthMask(GL_TRUE);
        eng::gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        eng::gl::UseProgram(program);
        eng::gl::UniformMatrix4fv(viewProjLoc, 1, GL_FALSE, glm::value_ptr(viewProj));
        eng::gl::Uniform3fv(lightLoc, 1, glm::value_ptr(lightDir));
        eng::gl::Uniform1i(texLoc, 0);
        bareTriangles = 0;
        for (BareMesh& m : meshes) {
          eng::gl::BindVertexArray(m.vao);
          for (auto& [tex, data] : m.instanceData) {
            if (data.empty()) continue;
            const auto count = GLsizei(data.size() / 20);
            eng::gl::Uniform1f(texturedLoc, tex ? 1.0f : 0.0f);
            eng::gl::BindTexture(GL_TEXTURE_2D, tex);
            eng::gl::BindBuffer(GL_ARRAY_BUFFER, m.instances);
            eng::gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * 4), data.data(),
                                GL_STREAM_DRAW);
            eng::gl::DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                           count);
            bareTriangles += count * m.indexCount / 3;
          }
        }
        if (textured) {
          // The same sky grid behind the meshes, particles and interface triangles.
          eng::gl::DepthMask(GL_FALSE);
          eng::gl::Disable(GL_CULL_FACE);
          eng::gl::UseProgram(flatProgram);
          eng::gl::Uniform4fv(eng::gl::GetUniformLocation(flatProgram, "uColour"), 1,
                              glm::value_ptr(glm::vec4(0.6f, 0.8f, 1.0f, 1.0f)));
          eng::gl::BindVertexArray(skyVao);
          eng::gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(grid.size() / 2));
          eng::gl::Enable(GL_BLEND);
          eng::gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
          if (!particles.empty()) {
            eng::gl::UseProgram(quadProgram);
            eng::gl::UniformMatrix4fv(eng::gl::GetUniformLocation(quadProgram, "uViewProj"), 1,
                                      GL_FALSE, glm::value_ptr(viewProj));
            eng::gl::BindVertexArray(quadVao);
            eng::gl::BindBuffer(GL_ARRAY_BUFFER, partVbo);
            eng::gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(particles.size() * 4), particles.data(),
                                GL_STREAM_DRAW);
            eng::gl::DrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(particles.size() / 8));
          }
          eng::gl::Disable(GL_DEPTH_TEST);
          eng::gl::UseProgram(uiProgram);
          eng::gl::Uniform2f(eng::gl::GetUniformLocation(uiProgram, "uScreen"), float(w), float(h));
          eng::gl::BindTexture(GL_TEXTURE_2D, uiTex);
          eng::gl::BindVertexArray(uiVao);
          eng::gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo);
          eng::gl::BufferData(GL_ARRAY_BUFFER,
                              GLsizeiptr(uiVertices.size() * sizeof(eng::UiVertex)),
                              uiVertices.data(), GL_STREAM_DRAW);
          eng::gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(uiVertices.size()));
          eng::gl::Disable(GL_BLEND);
          eng::gl::DepthMask(GL_TRUE);
        }
        window->Swap();
        if (pass == 1) bare.push_back(std::chrono::duration<double>(WallClock::now() - t0).count());
      }
    }
  }
  rs.SetRenderer(nullptr, {});

  const double oursMs = Median(ours) * 1e3, bareMs = Median(bareFlat) * 1e3,
               texMs = Median(bareTextured) * 1e3;
  std::printf("scene %s at %dx%d, %s, driver %s\n", scene.c_str(), w, h,
              renderer.rendererName().c_str(), window->videoDriver().c_str());
  std::printf(
      "ours: %zu frames, median frame %.2f ms (%.0f fps), median submit %.3f ms, median GL calls "
      "%.3f ms, "
      "%d triangles in %d instances, %d draw calls (sky, particles and interface included)\n",
      ours.size(), oursMs, 1e3 / oursMs, Median(submit) * 1e3, Median(glCalls) * 1e3, triangles,
      instances, drawCalls);
  std::printf("bare, untextured: %zu frames, median frame %.2f ms, %d triangles\n", bareFlat.size(),
              bareMs, bareTriangles);
  std::printf(
      "bare, meshes with the same textures plus the same sky grid, %zu particles and %zu interface "
      "vertices: %zu frames, median frame %.2f ms\n",
      particles.size() / 8, uiVertices.size(), bareTextured.size(), texMs);
  std::printf("ratio ours / bare meshes only: %.2f; ours / bare drawing the same triangles: %.2f\n",
              bareMs > 0 ? oursMs / bareMs : 0.0, texMs > 0 ? oursMs / texMs : 0.0);
  return 0;
}
