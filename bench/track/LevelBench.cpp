// Level files: reading and checking a shipped level, building it into a scene (and throwing
// it away), and a frame of a built level with its zones and props running.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "game/track/LevelBuilder.h"
#include "game/track/LevelFile.h"
#include "game/track/RegisterTrackTypes.h"

namespace {

void SetUp() {
  static bool once = [] {
    eng::Log::SetEcho(false);
    eng::LayerMask::Load(eng::ContentPath("layers.json"));
    game::RegisterTrackTypes();
    return true;
  }();
  (void)once;
}

std::string Text(const char* name) {
  std::string path, error;
  game::LevelNameToPath(name, path, error);
  return eng::ReadTextFile(path).value_or("");
}

void BM_ParseLevel(benchmark::State& state, const char* name) {
  SetUp();
  const std::string text = Text(name);
  for (auto _ : state) {
    game::LevelFile file;
    std::vector<std::string> faults;
    benchmark::DoNotOptimize(game::ParseLevel(text, name, file, faults));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void BM_BuildLevel(benchmark::State& state, const char* name) {
  SetUp();
  const std::string text = Text(name);
  eng::Engine engine;
  std::size_t objects = 0;
  for (auto _ : state) {
    std::string error;
    auto built = game::BuildLevelFromText(engine, text, name, nullptr, error);
    state.PauseTiming();
    objects = 0;
    engine.ForEachObject([&](eng::GameObject&) { ++objects; }, true);
    engine.Destroy(*built->root);
    engine.Frame();
    state.ResumeTiming();
  }
  state.counters["objects"] = double(objects);
}

void BM_LevelFrame(benchmark::State& state, const char* name) {
  SetUp();
  eng::Engine engine;
  std::string error;
  auto built = game::BuildLevel(engine, name, nullptr, error);
  engine.RunFrames(10);
  for (auto _ : state) engine.Frame();
}

BENCHMARK_CAPTURE(BM_ParseLevel, island02, "island/02");
BENCHMARK_CAPTURE(BM_ParseLevel, fixture, "fixture/01");
BENCHMARK_CAPTURE(BM_BuildLevel, island02, "island/02")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildLevel, fixture, "fixture/01")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LevelFrame, island02, "island/02")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
