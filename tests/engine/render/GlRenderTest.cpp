// Draws through the real GL renderer on SDL's offscreen driver (EGL and Mesa), which needs
// no display. Where no GL context can be made it skips, and fails under scripts/test (Skips.h).
#include <gtest/gtest.h>
#include "tests/support/Skips.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl/SdlVideo.h"
#include "engine/platform/sdl/SdlWindow.h"
#include "engine/render/AtlasCache.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UiPainter.h"

namespace eng {
namespace {

// Makes the 320 by 180 window the pixel positions in these tests rely on. The driver variable is
// set before Create because SDL reads it when its video part starts. A null result, with the
// reason in `error`, leads the callers to skip and not to fail.
std::unique_ptr<SdlWindow> OffscreenWindow(bool gles, std::string& error) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  WindowOptions o;
  o.width = 320;
  o.height = 180;
  o.gles = gles;
  o.vsync = false;
  return SdlWindow::Create(o, &error);
}

float Distance(glm::vec4 a, glm::vec3 b) {
  return glm::length(glm::vec3(a) - b);
}

TEST(GlRender, SkyMeshesAndInterfaceLandWhereTheyShould) {
  Log::SetEcho(false);
  std::string error;
  auto window = OffscreenWindow(false, error);
  if (!window) SKY_SKIP_OR_FAIL("no GL context: " << error);
  GlRenderer renderer;
  ASSERT_TRUE(renderer.Init(&SdlWindow::GetProcAddress, window->gles(), &error)) << error;
  EXPECT_TRUE(renderer.BuildAllPrograms(&error)) << error;

  Engine engine;
  RegisterRenderTypes();
  RenderSystem& rs = engine.System<RenderSystem>();
  SdlWindow* w = window.get();
  rs.SetRenderer(&renderer, [w](int& x, int& y) { w->DrawableSize(x, y); });
  auto& settings = engine.CreateGameObject("Look").AddComponent<RenderSettings>();
  settings.skyTop = Color{0.0f, 0.0f, 1.0f, 1};
  settings.skyHorizon = Color{0.0f, 0.0f, 1.0f, 1};
  settings.fogStart = 1000;
  settings.fogEnd = 2000;
  auto& cam = engine.CreateGameObject("Cam").AddComponent<Camera>();
  cam.transform().SetPosition({0, 0, -10});
  auto& light = engine.CreateGameObject("Sun").AddComponent<Light>();
  light.transform().SetEulerAngles({0, 0, 0});  // shines along +Z, straight at the box's front
  light.color = Color{1, 1, 1, 1};
  auto& box = engine.CreateGameObject("Box").AddComponent<MeshRenderer>();
  box.color = Color{1, 0, 0, 1};
  box.transform().SetLocalScale({3, 3, 3});
  rs.AddOverlay(0, [](UiPainter& p) {
    p.Rect({0, 150}, {30, 180}, {0, 1, 0, 1});  // bottom-left corner, y down
    p.Text("WWWW", 40, {200, 0}, {320, 60}, TextAlign::UpperLeft, false, {1, 1, 1, 1});
  });

  Bitmap frame;
  bool captured = false;
  rs.RequestCapture(&frame, &captured);
  engine.Frame();
  ASSERT_TRUE(captured);
  ASSERT_EQ(frame.width, 320);
  EXPECT_LT(Distance(frame.At(160, 5), {0, 0, 1}), 0.1f);  // sky above
  const glm::vec4 centre = frame.At(160, 90);
  EXPECT_GT(centre.r, 0.8f);  // the lit red box
  EXPECT_LT(centre.g + centre.b, 0.3f);
  EXPECT_LT(Distance(frame.At(10, 170), {0, 1, 0}), 0.05f);  // the interface rectangle
  int white = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 200; x < 320; ++x) white += frame.At(x, y).g > 0.8f;
  EXPECT_GT(white, 200);  // glyphs drawn

  // Nothing changed: no redraw. A moved box: redraw.
  engine.Frame();
  EXPECT_FALSE(rs.lastFrameDrawn());
  box.transform().SetPosition({1, 0, 0});
  engine.Frame();
  EXPECT_TRUE(rs.lastFrameDrawn());
  rs.SetRenderer(nullptr, {});
}

TEST(GlRender, ShadersBuildForOpenGlEs3) {
  Log::SetEcho(false);
  std::string error;
  auto window = OffscreenWindow(true, error);
  if (!window) SKY_SKIP_OR_FAIL("no GL context: " << error);
  if (!window->gles()) SKY_SKIP_OR_FAIL("no GL ES context here");
  GlRenderer renderer;
  EXPECT_TRUE(renderer.Init(&SdlWindow::GetProcAddress, true, &error)) << error;
  EXPECT_TRUE(renderer.BuildAllPrograms(&error)) << error;
  EXPECT_NE(renderer.rendererName().find("OpenGL ES"), std::string::npos)
      << renderer.rendererName();
}

// A lit box, the sky and a textured interface rectangle, drawn once by `renderer`.
Bitmap DrawOnce(GlRenderer& renderer, SdlWindow& window) {
  // A new engine and scene for each call leaves the renderer as the only thing that differs
  // between two pictures, which is what lets callers compare them byte for byte.
  Engine engine;
  RegisterRenderTypes();
  RenderSystem& rs = engine.System<RenderSystem>();
  SdlWindow* w = &window;
  rs.SetRenderer(&renderer, [w](int& x, int& y) { w->DrawableSize(x, y); });
  engine.CreateGameObject("Cam").AddComponent<Camera>().transform().SetPosition({0, 0, -10});
  engine.CreateGameObject("Sun").AddComponent<Light>();
  auto& box = engine.CreateGameObject("Box").AddComponent<MeshRenderer>();
  box.color = Color{1, 0.5f, 0, 1};
  box.transform().SetEulerAngles({20, 30, 0});
  box.transform().SetLocalScale({3, 3, 3});
  rs.AddOverlay(0, [](UiPainter& p) { p.Rect({0, 150}, {30, 180}, {0, 1, 0, 1}); });
  Bitmap frame;
  bool captured = false;
  rs.RequestCapture(&frame, &captured);
  engine.Frame();
  rs.SetRenderer(nullptr, {});
  // ASSERT_TRUE cannot be used in a function that returns a value, so a missed capture is recorded
  // here and the empty frame is still returned.
  EXPECT_TRUE(captured);
  return frame;
}

TEST(GlRender, LinkedProgramsComeBackFromTheCacheAndADamagedOneIsBuiltAgain) {
  Log::SetEcho(false);
  std::string error;
  auto window = OffscreenWindow(false, error);
  if (!window) SKY_SKIP_OR_FAIL("no GL context: " << error);
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("skystunt-programs-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  AtlasCache::SetFolder(dir.string());

  Bitmap built, cached, rebuilt;
  {
    GlRenderer renderer;
    ASSERT_TRUE(renderer.Init(&SdlWindow::GetProcAddress, window->gles(), &error)) << error;
    ASSERT_TRUE(renderer.BuildAllPrograms(&error)) << error;
    EXPECT_EQ(renderer.programsCompiled(), 8);
    built = DrawOnce(renderer, *window);
  }
  int programs = 0;
  for (const auto& e : fs::directory_iterator(dir))
    programs += e.path().filename().string().rfind("program-", 0) == 0;
  if (programs == 0)
    GTEST_SKIP()
        << "this driver gives no program binaries";  // a driver's choice, not a missing package
  // sky, interface (any and pictures alone), lit (plain and shadowed), particle, line, shadow
  EXPECT_EQ(programs, 8);
  {
    GlRenderer renderer;
    ASSERT_TRUE(renderer.Init(&SdlWindow::GetProcAddress, window->gles(), &error)) << error;
    cached = DrawOnce(renderer, *window);
    ASSERT_TRUE(renderer.BuildAllPrograms(&error)) << error;
    EXPECT_EQ(renderer.programsCompiled(), 0) << "every program came from the cache";
  }
  EXPECT_EQ(cached.rgba, built.rgba) << "the cached programs draw the same picture";
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("program-", 0) == 0)
      std::ofstream(e.path(), std::ios::trunc) << "damaged";
  {
    GlRenderer renderer;
    ASSERT_TRUE(renderer.Init(&SdlWindow::GetProcAddress, window->gles(), &error)) << error;
    rebuilt = DrawOnce(renderer, *window);
    EXPECT_GT(renderer.programsCompiled(), 0);
  }
  EXPECT_EQ(rebuilt.rgba, built.rgba);
  AtlasCache::SetFolder("");
  fs::remove_all(dir);
}

TEST(GlRender, AStartWithAnEmptyCacheLinksAheadSoTheGamesContextCompilesNothing) {
  Log::SetEcho(false);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("skystunt-ahead-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  AtlasCache::SetFolder(dir.string());
  EXPECT_FALSE(GlRenderer::ProgramsCached());
  Engine engine;
  WindowOptions o;
  o.width = 320;
  o.height = 180;
  o.vsync = false;
  std::string error;
  auto video = SdlVideo::Open(engine.System<RenderSystem>(), o, &error);
  if (!video) SKY_SKIP_OR_FAIL("no GL context: " << error);
  EXPECT_TRUE(GlRenderer::ProgramsCached());
  const bool noneKept = fs::exists(dir / "program-none-kept.atlas");
  const bool built = video->renderer().BuildAllPrograms(&error);
  const int compiled = video->renderer().programsCompiled();
  video.reset();
  AtlasCache::SetFolder("");
  fs::remove_all(dir);
  if (noneKept) GTEST_SKIP() << "this driver gives no program binaries";
  EXPECT_TRUE(built) << error;
  EXPECT_EQ(compiled, 0) << "the game's context took every program from the cache";
}

TEST(GlRender, TextAndSpritesSurviveANewRendererAfterTheirPicturesWereLetGo) {
  Log::SetEcho(false);
  std::string error;
  auto window = OffscreenWindow(false, error);
  if (!window) SKY_SKIP_OR_FAIL("no GL context: " << error);
  Engine engine;
  RenderSystem& rs = engine.System<RenderSystem>();
  rs.AddOverlay(0, [](UiPainter& p) {
    p.Sprite("circle", {10, 10}, {90, 90}, {1, 1, 1, 1});
    p.Text("Skystunt", 40, {100, 0}, {320, 60}, TextAlign::UpperLeft, false, {1, 1, 1, 1});
  });
  SdlWindow* w = window.get();
  auto draw = [&](GlRenderer& renderer) {
    rs.SetRenderer(&renderer, [w](int& x, int& y) { w->DrawableSize(x, y); });
    Bitmap frame;
    bool captured = false;
    rs.RequestCapture(&frame, &captured);
    engine.Frame();
    EXPECT_TRUE(captured);
    return frame;
  };
  GlRenderer first, second;
  ASSERT_TRUE(first.Init(&SdlWindow::GetProcAddress, window->gles(), &error)) << error;
  const Bitmap a = draw(first);
  EXPECT_TRUE(rs.painter().font(false).distances().empty()) << "the CPU copy went once uploaded";
  EXPECT_EQ(draw(first).rgba, a.rgba) << "later frames still draw from the uploaded copy";
  ASSERT_TRUE(second.Init(&SdlWindow::GetProcAddress, window->gles(), &error)) << error;
  const Bitmap b = draw(second);
  rs.SetRenderer(nullptr, {});
  int lit = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4) lit += a.rgba[i] > 200;
  EXPECT_GT(lit, 500) << "sprite and text drawn";
  EXPECT_EQ(a.rgba, b.rgba) << "the new renderer draws them the same";
}

}  // namespace
// A gradient of 64 blue levels over 180 rows: the rows' average blue climbs in steps of
// about a third of a level, never in bands of several levels as stacked strips gave.
TEST(GlRender, GradientsBlendPerPixelWithoutBands) {
  Log::SetEcho(false);
  std::string error;
  auto window = OffscreenWindow(false, error);
  if (!window) SKY_SKIP_OR_FAIL("no GL context: " << error);
  GlRenderer renderer;
  ASSERT_TRUE(renderer.Init(&SdlWindow::GetProcAddress, window->gles(), &error)) << error;
  Engine engine;
  RegisterRenderTypes();
  RenderSystem& rs = engine.System<RenderSystem>();
  SdlWindow* w = window.get();
  rs.SetRenderer(&renderer, [w](int& x, int& y) { w->DrawableSize(x, y); });
  const float top = 48 / 255.0f, bottom = 112 / 255.0f;
  rs.AddOverlay(0, [&](UiPainter& p) {
    p.Gradient(
        {0, 0}, {320, 180},
        {{0.1f, 0.1f, top, 1}, {0.1f, 0.1f, (top + bottom) / 2, 1}, {0.1f, 0.1f, bottom, 1}});
  });
  Bitmap frame;
  bool captured = false;
  rs.RequestCapture(&frame, &captured);
  engine.Frame();
  ASSERT_TRUE(captured);
  std::vector<double> rows;
  for (int y = 0; y < frame.height; ++y) {
    double sum = 0;
    for (int x = 0; x < frame.width; ++x) sum += frame.At(x, y).b * 255.0;
    rows.push_back(sum / frame.width);
  }
  EXPECT_NEAR(rows.front(), 48, 1.0);
  EXPECT_NEAR(rows.back(), 112, 1.0);
  double biggest = 0;
  for (size_t y = 1; y < rows.size(); ++y) {
    EXPECT_GE(rows[y], rows[y - 1] - 0.25) << "row " << y << " darker than the one above";
    biggest = std::max(biggest, rows[y] - rows[y - 1]);
  }
  EXPECT_LT(biggest, 1.2) << "a step of " << biggest << " levels between two rows";
  rs.SetRenderer(nullptr, {});
}

// Seen from straight above, a box held over the ground under a light pitched 60 degrees
// throws its shadow 0.577 of its height ahead along +Z: the shadow tells how high it is.
TEST(GlRender, AShadowFallsWhereTheHeightOfItsCasterPutsIt) {
  Log::SetEcho(false);
  std::string error;
  auto window = OffscreenWindow(false, error);
  if (!window) SKY_SKIP_OR_FAIL("no GL context: " << error);
  GlRenderer renderer;
  ASSERT_TRUE(renderer.Init(&SdlWindow::GetProcAddress, window->gles(), &error)) << error;
  Engine engine;
  RegisterRenderTypes();
  RenderSystem& rs = engine.System<RenderSystem>();
  SdlWindow* w = window.get();
  rs.SetRenderer(&renderer, [w](int& x, int& y) { w->DrawableSize(x, y); });
  auto& settings = engine.CreateGameObject("Look").AddComponent<RenderSettings>();
  settings.fogStart = 1000;
  settings.fogEnd = 2000;
  settings.cloudCover = 0;
  auto& cam = engine.CreateGameObject("Cam").AddComponent<Camera>();
  cam.transform().SetPosition({0, 20, 0});
  cam.transform().SetEulerAngles({90, 0, 0});
  engine.CreateGameObject("Sun").AddComponent<Light>().transform().SetEulerAngles({60, 0, 0});
  auto& ground = engine.CreateGameObject("Ground").AddComponent<MeshRenderer>();
  ground.transform().SetLocalScale({30, 0.2f, 30});
  ground.transform().SetPosition({0, -0.1f, 0});
  auto& box = engine.CreateGameObject("Box").AddComponent<MeshRenderer>();
  box.transform().SetLocalScale({1.5f, 1.5f, 1.5f});

  const Mat4 viewProj = cam.ProjectionMatrix(320.0f / 180.0f) * cam.ViewMatrix();
  auto groundAt = [&](const Bitmap& frame, float z) {
    const Vec4 clip = viewProj * Vec4(0, 0, z, 1);
    const int x = int((clip.x / clip.w * 0.5f + 0.5f) * 320),
              y = int((0.5f - clip.y / clip.w * 0.5f) * 180);
    const Vec4 c = frame.At(x, y);
    return c.r + c.g + c.b;
  };
  auto draw = [&](float height) {
    box.transform().SetPosition({0, height, 0});
    Bitmap frame;
    bool captured = false;
    rs.RequestCapture(&frame, &captured);
    engine.Frame();
    EXPECT_TRUE(captured);
    return frame;
  };
  const Bitmap high = draw(6);  // shadow centred 3.46 ahead
  const Bitmap low = draw(3);   // 1.73 ahead
  const float open = groundAt(high, -3.46f);
  EXPECT_LT(groundAt(high, 3.46f), open * 0.75f);
  EXPECT_NEAR(groundAt(high, 1.73f + 0.3f), open, open * 0.05f);
  EXPECT_LT(groundAt(low, 1.73f), open * 0.75f);
  EXPECT_NEAR(groundAt(low, 3.46f), open, open * 0.05f);

  // Above and behind the camera: out of view and not drawn, but its shadow still falls in.
  box.transform().SetPosition({0, 25, -10});
  renderer.ForceNextFrame();
  Bitmap behind;
  bool captured = false;
  rs.RequestCapture(&behind, &captured);
  engine.Frame();
  EXPECT_EQ(renderer.stats().instances, 1) << "only the ground is drawn";
  EXPECT_LT(groundAt(behind, -10 + 25 * 0.577f), open * 0.75f);
  EXPECT_NEAR(groundAt(behind, -3.46f), open, open * 0.05f);

  renderer.SetShadowMapSize(0);  // off: the ground is lit alike everywhere
  const Bitmap none = draw(6);
  EXPECT_NEAR(groundAt(none, 3.46f), groundAt(none, -3.46f), open * 0.05f);
  rs.SetRenderer(nullptr, {});
}

// The render system keeps its list of what draws between frames: a renderer switched off,
// its object deactivated, one added and one destroyed all show in the next frame's count.
TEST(GlRender, WhatDrawsFollowsRenderersComingAndGoing) {
  Log::SetEcho(false);
  std::string error;
  auto window = OffscreenWindow(false, error);
  if (!window) GTEST_SKIP() << "no GL context: " << error;
  GlRenderer renderer;
  ASSERT_TRUE(renderer.Init(&SdlWindow::GetProcAddress, window->gles(), &error)) << error;
  Engine engine;
  RegisterRenderTypes();
  RenderSystem& rs = engine.System<RenderSystem>();
  SdlWindow* w = window.get();
  rs.SetRenderer(&renderer, [w](int& x, int& y) { w->DrawableSize(x, y); });
  engine.CreateGameObject("Cam").AddComponent<Camera>().transform().SetPosition({0, 0, -10});
  auto& a = engine.CreateGameObject("A").AddComponent<MeshRenderer>();
  auto drawn = [&] {
    renderer.ForceNextFrame();
    engine.Frame();
    return renderer.stats().instances;
  };
  EXPECT_EQ(drawn(), 1);
  a.SetEnabled(false);
  EXPECT_EQ(drawn(), 0);
  a.SetEnabled(true);
  a.gameObject().SetActive(false);
  EXPECT_EQ(drawn(), 0);
  a.gameObject().SetActive(true);
  auto& b = engine.CreateGameObject("B").AddComponent<MeshRenderer>();
  EXPECT_EQ(drawn(), 2);
  engine.Destroy(b.gameObject());
  engine.Frame();
  EXPECT_EQ(drawn(), 1);
  rs.SetRenderer(nullptr, {});
}

TEST(GlRender, DescribedTexturesLetTheirPixelsGoOnceUpAndRemakeThemForANewRenderer) {
  Log::SetEcho(false);
  std::string error;
  auto window = OffscreenWindow(false, error);
  if (!window) SKY_SKIP_OR_FAIL("no GL context: " << error);
  TextureDef def;
  def.kind = "checker";
  def.size = 16;
  const Texture described = Texture::FromDef("checks", def);
  const Texture given("given", MakeSolid(glm::vec4(0.2f, 0.4f, 0.6f, 1), 4));
  EXPECT_FALSE(described.holdsPixels());        // nothing is made before it is needed
  EXPECT_NEAR(described.mean().r, 0.5f, 1e-3);  // half white cells, half black
  EXPECT_FALSE(described.holdsPixels()) << "made only to be averaged";
  Bitmap expected;
  ASSERT_TRUE(MakeTexture(def, expected, &error));

  Engine engine;
  RenderSystem& rs = engine.System<RenderSystem>();
  for (int pass = 0; pass < 2; ++pass) {
    GlRenderer renderer;
    ASSERT_TRUE(renderer.Init(&SdlWindow::GetProcAddress, window->gles(), &error)) << error;
    rs.SetRenderer(&renderer, {});
    const TextureHandle h = rs.TextureFor(&described);
    EXPECT_NE(h, 0u) << "pass " << pass;
    EXPECT_FALSE(described.holdsPixels()) << "pass " << pass;
    EXPECT_EQ(rs.TextureFor(&described), h);
    EXPECT_NE(rs.TextureFor(&given), 0u);
    EXPECT_TRUE(given.holdsPixels());  // a picture handed in cannot be made again
    rs.SetRenderer(nullptr, {});
  }
  EXPECT_EQ(described.image().rgba, expected.rgba);
}

}  // namespace eng
