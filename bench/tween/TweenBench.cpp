// Cost of advancing many running tweens in one frame, and of starting one.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"

namespace {

using namespace eng;

// A frame of a scene whose only work is `n` looping tweens (a third each of move, rotate
// and scale, eased, in world space), so the figure is the tween system's cost per frame.
void BM_FrameWithTweens(benchmark::State& state) {
  Log::SetEcho(false);
  Engine engine;
  const int n = int(state.range(0));
  for (int i = 0; i < n; ++i) {
    GameObject& go = engine.CreateGameObject("Prop" + std::to_string(i));
    const tween::Args args{{"x", 2.0f},
                           {"y", 1.0f},
                           {"time", 1.5f},
                           {"easetype", "easeInOutSine"},
                           {"loopType", "pingPong"}};
    switch (i % 3) {
      case 0:
        tween::MoveTo(go, args);
        break;
      case 1:
        tween::RotateTo(go, args);
        break;
      default:
        tween::ScaleTo(go, args);
        break;
    }
  }
  engine.Frame();
  for (auto _ : state) engine.Frame();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithTweens)->Arg(0)->Arg(100)->Arg(1000);

// Starting a tween from its settings table (parsing included) and stopping it again.
void BM_StartAndStop(benchmark::State& state) {
  Log::SetEcho(false);
  Engine engine;
  GameObject& go = engine.CreateGameObject("Button");
  for (auto _ : state) {
    tween::ScaleTo(go, {{"x", 1.2f},
                        {"y", 1.2f},
                        {"z", 1.0f},
                        {"time", 0.3f},
                        {"ignoretimescale", true},
                        {"easeType", "easeOutBack"}});
    tween::Stop(go);
    engine.Frame();  // the stopped tween goes at the end of the frame
  }
}
BENCHMARK(BM_StartAndStop);

}  // namespace

BENCHMARK_MAIN();
