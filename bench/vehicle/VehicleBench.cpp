// The vehicle's own per-frame work, headless, on a flat track with the stock kit car:
//   BM_AirCheck     CarManager's frame step: danger probe, ground probe, air time, air pitch
//                   (the car held 3 m above the track, so both probes cast and the ground hits);
//   BM_ChaseFollow  CarCamera's frame and follow steps with the occlusion line cast.
// Both call the behaviours' steps directly, so the figure is theirs and not the frame's.

#include <benchmark/benchmark.h>

#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "game/vehicle/CarCamera.h"
#include "game/vehicle/CarManager.h"
#include "vehiclekit/CarController.h"
#include "vehiclekit/CarFactory.h"

namespace {

struct Scene {
  eng::Engine engine;
  eng::GameObject* car = nullptr;
  game::CarManager* cm = nullptr;
  Scene() {
    eng::Log::SetEcho(false);
    eng::LayerMask::Load(eng::ContentPath("layers.json"));
    vkit::BuildPiece(engine, {0, 0, 100}, {8, 1, 300})
        .SetLayer(eng::LayerMask::NameToLayer("Ground"));
    car = &vkit::BuildCar(engine, {0, 3, 0});
    car->GetComponent<eng::Rigidbody>()->SetIsKinematic(true);
    eng::GameObject& probe = engine.CreateGameObject("RayPoint", &car->transform());
    probe.transform().SetLocalRotation(eng::EulerToQuat({180, 0, 0}));
    cm = &car->AddComponent<game::CarManager>();
    cm->rayPoint.Reset(&probe);
    cm->groundMask = eng::LayerMask::GetMask({"Ground", "Track"});
    cm->dangerZoneMask = eng::LayerMask::GetMask({"DangerZone"});
    engine.RunFrames(2);
  }
};

void BM_AirCheck(benchmark::State& state) {
  Scene s;
  if (s.cm->groundMask == 0) state.SkipWithError("content/layers.json not found");
  for (auto _ : state) s.cm->Update();
  if (!s.car->GetComponent<vkit::CarController>()->grounded)
    state.SkipWithError("the ground probe missed");
  benchmark::DoNotOptimize(s.cm->airTime());
}
BENCHMARK(BM_AirCheck);

void BM_ChaseFollow(benchmark::State& state) {
  Scene s;
  eng::GameObject& rigObject = s.engine.CreateGameObject("Rig");
  eng::GameObject& pivot = s.engine.CreateGameObject("Pivot", &rigObject.transform());
  s.engine.CreateGameObject("Camera", &pivot.transform()).AddComponent<eng::Camera>();
  auto& rig = rigObject.AddComponent<game::CarCamera>();
  rig.pivot.Reset(&pivot);
  rig.SetTarget(s.car);
  s.engine.RunFrames(2);
  for (auto _ : state) {
    rig.Update();
    rig.LateUpdate();
  }
  benchmark::DoNotOptimize(rig.run->targetPosition);
}
BENCHMARK(BM_ChaseFollow);

}  // namespace

BENCHMARK_MAIN();
