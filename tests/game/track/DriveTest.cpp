// The shipped levels are playable: the stock car at full throttle, tagged as the player,
// drives each one from its spawn to its finish without falling, firing every zone on the way.
#include <gtest/gtest.h>

#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "game/track/LevelBuilder.h"
#include "game/track/RegisterTrackTypes.h"
#include "game/track/TriggerManager.h"
#include "vehiclekit/CarController.h"
#include "vehiclekit/CarFactory.h"

namespace game {
namespace {

TEST(Drive, ShippedLevelsCanBeDrivenFlatOutToTheFinish) {
  eng::Log::SetEcho(false);
  eng::LayerMask::Load(eng::ContentPath("layers.json"));
  RegisterTrackTypes();
  for (const char* name : {"fixture/01", "island/01", "island/02"}) {
    eng::Engine engine;
    std::string error;
    auto level = BuildLevel(engine, name, nullptr, error);
    ASSERT_TRUE(level) << error;
    eng::GameObject& car = vkit::BuildCar(engine, level->record.spawnPosition);
    car.SetTag("Player");
    auto* controls = car.GetComponent<vkit::CarController>();
    controls->settings.useInputAxes = false;
    controls->SetScriptedInput(1.0f);
    const float lowest = level->record.finishPosition.y - 6;
    bool finished = false;
    double seconds = 0;
    for (int f = 0; f < 50 * 40 && !finished; ++f) {
      engine.Frame();
      const eng::Vec3 p = car.transform().position();
      ASSERT_GT(p.y, std::min(lowest, -8.0f)) << name << ": fell at z " << p.z;
      finished = p.z > level->record.finishPosition.z;
      seconds = f / 50.0;
    }
    EXPECT_TRUE(finished) << name;
    EXPECT_GT(car.transform().up().y, 0.5f) << name << ": on its wheels at the finish";
    EXPECT_LT(seconds, 30) << name;
    for (auto* z : level->zones)
      EXPECT_TRUE(z->isAction()) << name << ": " << z->gameObject().name();
  }
}

}  // namespace
}  // namespace game
