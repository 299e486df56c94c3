// Level files: reading and checking a shipped level, building it into a scene (and throwing
// it away), a frame of a built level with its zones and props running, and its level-button
// thumbnail drawn from the file and read back from the atlas cache.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/BenchContent.h"
#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/AtlasCache.h"
#include "game/track/LevelBuilder.h"
#include "game/track/LevelFile.h"
#include "game/track/LevelGenerator.h"
#include "game/track/LevelThumbnail.h"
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
    if (!built) {
      state.SkipWithError(error.c_str());
      break;
    }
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
  if (!built) return state.SkipWithError(error.c_str());
  engine.RunFrames(10);
  for (auto _ : state) engine.Frame();
}

// A mode's grid opening draws its ten: parsing, laying out and painting one level.
void BM_DrawThumbnail(benchmark::State& state, const char* name) {
  SetUp();
  eng::AtlasCache::SetFolder("");
  for (auto _ : state) {
    eng::Bitmap b;
    std::string error;
    benchmark::DoNotOptimize(game::LevelThumbnailFor(name, b, error));
  }
}

// A later start: the same picture out of the cache.
void BM_CachedThumbnail(benchmark::State& state, const char* name) {
  SetUp();
  const auto dir = std::filesystem::temp_directory_path() / "skystunt-bench-thumbs";
  eng::AtlasCache::SetFolder(dir.string());
  eng::Bitmap b;
  std::string error;
  game::LevelThumbnailFor(name, b, error);
  bool cached = false;
  for (auto _ : state) benchmark::DoNotOptimize(game::LevelThumbnailFor(name, b, error, &cached));
  if (!cached) state.SkipWithError("not read from the cache");
  eng::AtlasCache::SetFolder("");
  std::filesystem::remove_all(dir);
}

// Composing one level file from a recipe: the generator's share of making a day's level.
void BM_GenerateLevel(benchmark::State& state, const char* mode) {
  game::LevelRecipe r;
  r.mode = mode;
  r.number = 10;
  std::string error;
  for (auto _ : state) {
    ++r.seed;
    benchmark::DoNotOptimize(game::GenerateLevelFile(r, error));
  }
}

BENCHMARK_CAPTURE(BM_GenerateLevel, island10, "island")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GenerateLevel, impossible10, "impossible")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ParseLevel, island02, "island/02");
BENCHMARK_CAPTURE(BM_ParseLevel, fixture, "fixture/01");
BENCHMARK_CAPTURE(BM_BuildLevel, island02, "island/02")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildLevel, fixture, "fixture/01")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LevelFrame, island02, "island/02")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DrawThumbnail, impossible06, "impossible/06")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CachedThumbnail, impossible06, "impossible/06")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return skybench::RunWithContent(
      argc, argv, "bench_track",
      {"layers.json", "levels/island/02.level.json", "levels/fixture/01.level.json",
       "levels/impossible/06.level.json"});
}
