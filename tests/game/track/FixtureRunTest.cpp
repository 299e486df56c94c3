// The fixture level in the shipped gameplay scene, driven headless with the keys: the car
// stops on the bridge of the blast zone, falls with it, respawns at the checkpoint before the
// blast with every zone back in its first state, then drives on to the finish.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "game/gameplay/GSF_GameController.h"
#include "game/track/MRS_Manager.h"
#include "game/track/TriggerManager.h"
#include "game/vehicle/CarManager.h"
#include "tests/game/ShippedSceneTest.h"

namespace {

using eng::GameObject;
using eng::Vec3;

// What the zones drive, object by object: shown, where, drawn, frozen, moving.
struct Look {
  bool active;
  Vec3 position;
  int mesh, kinematic, motion;
};

std::map<GameObject*, Look> ZoneState(const std::vector<game::TriggerManager*>& zones) {
  std::map<GameObject*, Look> out;
  for (auto* z : zones) {
    std::vector<GameObject*> stack{&z->gameObject()};
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      if (g->name() != "Particles") {
        auto* mr = g->GetComponent<eng::MeshRenderer>();
        auto* rb = g->GetComponent<eng::Rigidbody>();
        auto* m = g->GetComponent<game::MRS_Manager>();
        out[g] = {g->activeSelf(), g->transform().localPosition(), mr ? int(mr->enabled()) : -1,
                  rb ? int(rb->isKinematic()) : -1, m ? int(m->enabled()) : -1};
      }
      for (auto* c : g->transform().children()) stack.push_back(&c->gameObject());
    }
  }
  return out;
}

class FixtureRun : public gametest::ShippedSceneTest {
 protected:
  void Key(const char* k, bool down) { engine->System<eng::InputSystem>().SetKey(k, down); }
  // Runs frames until `done` holds or `seconds` pass; false on time-out.
  template <class F>
  bool RunUntil(F done, double seconds) {
    for (int f = 0; f < int(seconds * 50); ++f) {
      if (done()) return true;
      engine->Frame();
    }
    return done();
  }
};

TEST_F(FixtureRun, DiesOnceAtTheBlastRespawnsAtTheCheckpointWithEveryZoneResetAndFinishes) {
  ASSERT_TRUE(engine->LoadSceneNow("MyGamePlay"));
  auto* gc = engine->FindObjectOfType<game::GSF_GameController>(true);
  ASSERT_TRUE(gc);
  gc->modeProps[0].gameplay_Level_Props[0].levelFile = "fixture/01";
  engine->Frame();
  gc->StartPlaying();
  engine->Frame();
  GameObject* car = gc->ActivePlayer();
  ASSERT_TRUE(car);
  auto zones = engine->FindObjectsOfType<game::TriggerManager>();
  ASSERT_EQ(zones.size(), 9u) << "the fixture level was built";
  game::TriggerManager* checkpoint = nullptr;
  game::TriggerManager* blast = nullptr;
  for (auto* z : zones) {
    if (z->patchType == game::PatchType::CheckPoint && !checkpoint) checkpoint = z;
    if (z->patchType == game::PatchType::Blast) blast = z;
  }
  ASSERT_TRUE(checkpoint && blast);
  const auto first = ZoneState(zones);
  const float bridgeZ = blast->transform().position().z + 2;  // the bridge starts here

  // A touch of gas (the boost strip does the rest), a coast up the ramp and through the
  // checkpoint, then the brake as the car rolls onto the bridge: it stops there and falls.
  Key("up", true);
  ASSERT_TRUE(RunUntil([&] { return car->transform().position().z > 4.5f; }, 20));
  Key("up", false);
  ASSERT_TRUE(RunUntil([&] { return car->transform().position().z > bridgeZ + 1; }, 20));
  EXPECT_TRUE(checkpoint->isAction());
  Key("down", true);
  ASSERT_TRUE(RunUntil([&] { return gc->deathCount == 1; }, 20))
      << "the car fell with the bridge at z " << car->transform().position().z;
  Key("down", false);
  EXPECT_TRUE(blast->isAction());
  EXPECT_GT(car->transform().position().z, bridgeZ - 4) << "it died at the blast";

  // The respawn (0.5 s of real time after the fall) puts it at the checkpoint and resets the zones.
  ASSERT_TRUE(RunUntil([&] { return !car->GetComponent<game::CarManager>()->isDead(); }, 5));
  engine->Frame();
  EXPECT_LT(glm::distance(car->transform().position(),
                          checkpoint->transform().position() + Vec3(0, 1, 0)),
            1.5f);
  // Every zone is armed again, the checkpoint the car stands in aside: it fires anew.
  for (auto* z : zones) {
    if (z == checkpoint) continue;
    EXPECT_FALSE(z->isAction()) << z->gameObject().name();
  }
  const auto reset = ZoneState(zones);
  for (auto& [obj, want] : first) {
    if (obj->transform().IsChildOf(checkpoint->transform())) continue;
    const Look& got = reset.at(obj);
    EXPECT_EQ(got.active, want.active) << obj->path();
    EXPECT_LT(glm::distance(got.position, want.position), 1e-3f) << obj->path();
    EXPECT_EQ(got.mesh, want.mesh) << obj->path();
    EXPECT_EQ(got.kinematic, want.kinematic) << obj->path();
    EXPECT_EQ(got.motion, want.motion) << obj->path();
  }

  // From the checkpoint at full throttle to the finish.
  Key("up", true);
  EXPECT_TRUE(RunUntil([&] { return gc->ResultDecided(); }, 40))
      << "stuck at z " << car->transform().position().z;
  EXPECT_EQ(gc->deathCount, 1);
  for (auto* z : zones)
    EXPECT_TRUE(z->isAction()) << z->gameObject().name() << " fired on the second run";
  EXPECT_FALSE(eng::Log::Contains(eng::LogLevel::Error, ""));
}

}  // namespace
