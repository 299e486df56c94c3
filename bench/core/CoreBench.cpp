// Update dispatch over a large scene, and heap allocations per frame in steady state.
//   build/release/bench/core/bench_core

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Engine.h"

namespace {
// Counts heap requests through a replaced global operator new and, once the warm-up frames are
// past, divides the growth of that process-wide counter by the number of timed frames, while
// timing Update across many objects.
std::atomic<std::uint64_t> gAllocations{0};
}

void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like exhaustion here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

struct Spinner : eng::Behaviour {
  float angle = 0;
  void Update() override { angle += eng::Time::deltaTime(); }
};

void BM_UpdateDispatch(benchmark::State& state) {
  const int objects = int(state.range(0));
  eng::Engine engine;
  for (int i = 0; i < objects; ++i) engine.CreateGameObject("o").AddComponent<Spinner>();
  engine.RunFrames(3);  // Start, list building, first-time growth
  const std::uint64_t before = gAllocations.load();
  std::int64_t frames = 0;
  for (auto _ : state) {
    engine.Frame();
    ++frames;
  }
  const double allocs = double(gAllocations.load() - before) / double(frames);
  // Inverting the rate gives seconds per update: 1000 frames of 10000 objects are 10 million
  // updates, so 0.05 s comes out as 5e-9.
  state.counters["ns_per_behaviour_frame"] = benchmark::Counter(
      double(frames) * objects, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = allocs;
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
