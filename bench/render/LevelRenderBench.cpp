// Frame time of a whole level through our renderer, with and without shadows and effects:
// the level built as in the game, a shaped vehicle driving along its track at 20 m/s with
// its dust, and the camera beside it as the chase camera sits, so every frame is new.
//
//   bench_level_render [--level mountain/10] [--seconds 12] [--rounds 6]
//                      [--width 1280 --height 720]
// (the seconds are spread over all four modes)
//
// Run under Xvfb (xvfb-run -a -s "-screen 0 1280x720x24") for the windowed figure; vsync
// is off, so each figure is what a frame costs. level_side_by_side.sh runs it with the
// whole program beside the build before.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/render/BenchWindow.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/data/SceneFiles.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/sdl/SdlWindow.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiTypes.h"
#include "game/RegisterGameTypes.h"
#include "game/track/LevelBuilder.h"
#include "game/track/LevelFile.h"
#include "game/track/LevelLayout.h"
#include "vehiclekit/KitTypes.h"

namespace {

using WallClock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string level = "mountain/10";
  double seconds = 12;
  int rounds = 6;
  int width = 1280, height = 720;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--level"))
      level = argv[i + 1];
    else if (!std::strcmp(argv[i], "--seconds"))
      seconds = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--rounds"))
      rounds = std::max(1, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--width"))
      width = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--height"))
      height = std::atoi(argv[i + 1]);
  }
  eng::Log::SetEcho(false);
  if (const char* root = std::getenv("SKYSTUNT_CONTENT_DIR")) eng::SetContentRoot(root);
  eng::RegisterUiTypes();
  eng::RegisterRenderTypes();
  eng::RegisterAudioTypes();
  eng::RegisterPhysicsTypes();
  vkit::RegisterTypes();
  eng::RegisterTweenTypes();
  game::RegisterGameTypes();
  eng::EngineOptions eo;
  eo.clock = eng::MakeRealClock();
  eo.scenes = std::make_unique<eng::data::FileSceneSource>();
  eng::Engine engine(std::move(eo));

  std::unique_ptr<eng::SdlWindow> window;
  eng::GlRenderer renderer;
  if (!bench::OpenBenchWindow(engine, width, height, "bench_level_render", window, renderer))
    return 1;
  eng::RenderSystem& rs = engine.System<eng::RenderSystem>();
  std::string error;

  game::LevelFile file;
  if (!game::LoadLevel(level, file, error)) {
    std::fprintf(stderr, "bench_level_render: %s\n", error.c_str());
    return 1;
  }
  const game::TrackLayout layout = game::LayOut(file);
  if (!game::BuildLevelFromFile(engine, file, nullptr, error)) {
    std::fprintf(stderr, "bench_level_render: %s\n", error.c_str());
    return 1;
  }
  // The game's light and chase camera.
  engine.CreateGameObject("Sun").AddComponent<eng::Light>().transform().SetEulerAngles(
      {50, -60, 0});
  auto& cam = engine.CreateGameObject("Camera").AddComponent<eng::Camera>();
  cam.fieldOfView = 50;
  cam.farClipPlane = 600;
  // A shaped vehicle (the monster, the largest) and the effects a driven one throws up.
  auto& car = engine.CreateGameObject("Car").AddComponent<eng::MeshRenderer>();
  car.mesh = "vehicle/display/Monster";
  auto& assets = eng::RenderAssets::Instance();
  for (const char* m :
       {"Monster_Body", "Car_Trim", "Car_Glass", "Car_HeadLight", "Car_TailLight", "Car_Chrome"})
    if (eng::Material* mat = assets.FindMaterial(m)) car.sharedMaterials.push_back({mat, m});
  auto effect = [&](const char* preset) {
    auto& ps = engine.CreateGameObject(preset).AddComponent<eng::ParticleSystem>();
    ps.settings.preset = preset;
    return &ps;
  };
  eng::ParticleSystem* dust = effect("wheel_dust");
  eng::ParticleSystem* lines = effect("speed_lines");
  eng::ParticleSystem* blast = effect("blast");

  struct Mode {
    const char* name;
    bool shadows, effects;
  };
  const int mapSize = renderer.shadowMapSize();
  std::printf("level %s at %dx%d, driver %s\n", level.c_str(), width, height,
              renderer.rendererName().c_str());
  const Mode modes[] = {{"shadows and effects", true, true},
                        {"shadows, no effects", true, false},
                        {"effects, no shadows", false, true},
                        {"neither", false, false}};
  constexpr int kModes = 4;
  struct Result {
    std::vector<double> times;
    int particles = 0, casters = 0, triangles = 0;
  } results[kModes];
  float z = 20;
  int frame = 0;
  auto step = [&](const Mode& mode) {
    z += 0.4f;
    if (z > layout.endZ - 10) z = 20;
    const float y = layout.SurfaceY(z);
    car.transform().SetPosition({0, y, z});
    cam.transform().SetPosition({14, y + 4, z + 3});
    cam.transform().LookAt(eng::Vec3(0, y + 1, z + 4));
    if (mode.effects) {
      dust->EmitAt({0.9f, y + 0.1f, z - 1.6f}, 2, {0, 0.6f, -2.4f}, {0.9f, 0.9f, 0.95f, 1});
      lines->EmitAt({3.0f, y + 1.5f, z + 10.0f}, 1, {0, 0, -18});
      if (frame % 90 == 0) {
        blast->transform().SetPosition({0, y + 1, z + 6});
        blast->Play();
      }
    } else {
      dust->Clear();
      lines->Clear();
      blast->Clear();
    }
    ++frame;
    renderer.ForceNextFrame();
    engine.Frame();
    window->Swap();
  };
  // The modes take turns in short rounds, so a disturbance on a shared machine falls on
  // all of them alike.
  for (const Mode& mode : modes)
    for (int i = 0; i < 20; ++i) step(mode);  // shaders, uploads, the shadow map
  const double slice = seconds / (rounds * kModes);
  for (int round = 0; round < rounds; ++round) {
    for (int m = 0; m < kModes; ++m) {
      const Mode& mode = modes[m];
      renderer.SetShadowMapSize(mode.shadows ? mapSize : 0);
      for (int i = 0; i < 5; ++i) step(mode);  // the switch settles
      Result& r = results[m];
      const auto end = WallClock::now() + std::chrono::duration<double>(slice);
      while (WallClock::now() < end) {
        const auto t0 = WallClock::now();
        step(mode);
        r.times.push_back(std::chrono::duration<double>(WallClock::now() - t0).count() * 1000.0);
        r.particles = std::max(r.particles, renderer.stats().particles);
        r.casters = std::max(r.casters, renderer.stats().shadowCasters);
        r.triangles = std::max(r.triangles, renderer.stats().triangles);
      }
    }
  }
  for (int m = 0; m < kModes; ++m) {
    const Result& r = results[m];
    std::printf(
        "%-22s %5zu frames, median frame %.2f ms (%d triangles, up to %d shadow casters, "
        "%d particles)\n",
        modes[m].name, r.times.size(), Median(r.times), r.triangles, r.casters, r.particles);
  }
  rs.SetRenderer(nullptr, {});
  return 0;
}
