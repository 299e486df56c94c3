// The gameplay scene, headless as the program runs it (manual clock, null devices, every game
// type registered):
//   BM_GameplaySceneLoad  from the load request of MyGamePlay to the first frame of the level
//                         (the kept level built from its file, the rest destroyed);
//   BM_GameFrame          one frame of logic and physics while the stock car drives the level
//                         at full throttle (restarted at the spawn when the level ends).
// The level is BENCH_LEVEL (a level name such as "desert/10"), else the largest level file
// of the shipped levels under content/levels/ (the heaviest track). Both report microseconds.

#include <benchmark/benchmark.h>

#include "bench/BenchContent.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/Registration.h"
#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/data/SceneFiles.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/UISystem.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GSF_GameController.h"
#include "game/services/Services.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string HeaviestLevel() {
  if (const char* env = std::getenv("BENCH_LEVEL")) return env;
  std::string best = "fixture/01";
  std::uintmax_t bestSize = 0;
  const fs::path root = eng::ContentPath("levels");
  std::error_code ec;
  for (const auto& mode : fs::directory_iterator(root, ec)) {
    if (!mode.is_directory() || mode.path().filename() == "fixture") continue;  // test levels
    for (const auto& file : fs::directory_iterator(mode.path(), ec)) {
      const std::string name = file.path().filename().string();
      const std::string suffix = ".level.json";
      if (name.size() <= suffix.size() ||
          name.compare(name.size() - suffix.size(), suffix.size(), suffix))
        continue;
      if (file.file_size() > bestSize) {
        bestSize = file.file_size();
        best = mode.path().filename().string() + "/" + name.substr(0, name.size() - suffix.size());
      }
    }
  }
  return best;
}

// The real scene file, with island level 1's entry naming the level under test, so the
// controller keeps and builds that one with the game's defaults (island, level 1, car 1).
class BenchScenes : public eng::SceneSource {
 public:
  explicit BenchScenes(std::string level) {
    text_ = Read(eng::ContentPath("scenes/MyGamePlay.scene.json"));
    const std::string from = "\"island/01\"";
    const auto at = text_.find(from);
    if (at != std::string::npos) text_.replace(at, from.size(), "\"" + level + "\"");
  }
  std::unique_ptr<eng::SceneBuilder> Open(std::string_view name, std::string& error) override {
    if (name == "MyGamePlay") return eng::data::SceneFromText(text_, "MyGamePlay (bench)");
    if (name == "Empty") return eng::data::SceneFromText("{\"objects\": []}", "Empty");
    error = "no scene '" + std::string(name) + "'";
    return nullptr;
  }

 private:
  std::string text_;
};

struct Game {
  std::unique_ptr<eng::Engine> engine;
  fs::path data;

  Game() {
    eng::Log::SetEcho(false);
    static bool registered = false;
    if (!registered) {
      registered = true;
      eng::LayerMask::Load(eng::ContentPath("layers.json"));
      app::RegisterAllTypes();
    }
    data = fs::temp_directory_path() / ("bench-gameplay-" + std::to_string(::getpid()));
    fs::create_directories(data);
    eng::DataFolder::SetOverride(data);
    eng::EngineOptions eo;
    eo.clock = eng::MakeManualClock(0.02);
    eo.scenes = std::make_unique<BenchScenes>(HeaviestLevel());
    engine = std::make_unique<eng::Engine>(std::move(eo));
    engine->System<eng::InputSystem>();
    engine->System<eng::UISystem>();
    game::ServiceOptions so;
    so.dataFolder = data;
    so.ads.autoComplete = true;
    game::InstallServices(*engine, so);
    game::GameManager::Instance() = game::GameManager();
  }
  ~Game() {
    engine.reset();
    std::error_code ec;
    fs::remove_all(data, ec);
  }

  game::GSF_GameController* Controller() {
    return engine->FindObjectOfType<game::GSF_GameController>();
  }

  // Frames until the kept level's first frame has run; false if it never arrives.
  bool LoadGameplay() {
    auto op = engine->LoadSceneAsync("MyGamePlay");
    for (int i = 0; i < 10000; ++i) {
      engine->Frame();
      if (op->failed) return false;
      if (op->isDone && engine->activeSceneName() == "MyGamePlay") {
        game::GSF_GameController* gc = Controller();
        if (gc && gc->activeCarRB) return true;
      }
    }
    return false;
  }
};

void BM_GameplaySceneLoad(benchmark::State& state) {
  Game g;
  if (!g.engine->LoadSceneNow("Empty")) {
    state.SkipWithError("empty scene");
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = g.LoadGameplay();
    const auto end = std::chrono::steady_clock::now();
    if (!ok) {
      state.SkipWithError("MyGamePlay did not start its level");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    state.PauseTiming();
    g.engine->LoadSceneNow("Empty");
    g.engine->Frame();
    state.ResumeTiming();
  }
  state.SetLabel(HeaviestLevel());
}
BENCHMARK(BM_GameplaySceneLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GameFrame(benchmark::State& state) {
  Game g;
  if (!g.LoadGameplay()) {
    state.SkipWithError("MyGamePlay did not start its level");
    return;
  }
  game::GSF_GameController* gc = g.Controller();
  gc->StartPlaying();  // past an instruction panel, if the level has one
  auto& input = g.engine->System<eng::InputSystem>();
  input.SetAxis("Vertical", 1);
  int frames = 0;
  for (auto _ : state) {
    g.engine->Frame();
    if (++frames % 1500 == 0 || gc->ResultDecided()) {
      // Start the drive again from the spawn (a few times per run), outside the timing.
      state.PauseTiming();
      g.engine->LoadSceneNow("Empty");
      g.LoadGameplay();
      gc = g.Controller();
      gc->StartPlaying();
      state.ResumeTiming();
    }
  }
  state.SetLabel(HeaviestLevel());
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

int main(int argc, char** argv) {
  return skybench::RunWithContent(
      argc, argv, "bench_gameplay",
      {"layers.json", "scenes/MyGamePlay.scene.json", "levels/island/01.level.json"});
}
