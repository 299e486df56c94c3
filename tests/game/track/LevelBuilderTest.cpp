// The builder on the fixture level: objects laid out as the zones and props expect, a bad
// file refused whole, and a body driven through every zone with everything back in its
// first state after the level is reset.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <map>

#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "game/track/LevelBuilder.h"
#include "game/track/LevelLayout.h"
#include "game/track/MRS_Manager.h"
#include "game/track/ObjectRotator.h"
#include "game/track/PhysicsEffects.h"
#include "game/track/RegisterTrackTypes.h"
#include "game/track/ScrollerManager.h"
#include "game/track/TriggerManager.h"

namespace game {
namespace {

using eng::GameObject;
using eng::Vec3;

// Each test gets its own Builder, so the engine and the Levels parent start empty of built levels.
// The layer table and the track types are loaded in SetUp, ahead of the Fixture call that builds
// with them.
struct Builder : ::testing::Test {
  void SetUp() override {
    eng::Log::SetEcho(false);
    eng::LayerMask::Load(eng::ContentPath("layers.json"));
    RegisterTrackTypes();
  }
  eng::Engine engine;
  // Made from the engine, so it must stay declared after it: members are initialised in the order
  // they are declared.
  GameObject& levels = engine.CreateGameObject("Levels");

  // A failed build is recorded as a test failure and gives back an empty BuiltLevel, because a
  // fatal assertion cannot be used in a function that returns a value. A caller that must stop in
  // that case checks root itself.
  BuiltLevel Fixture() {
    std::string error;
    auto built = BuildLevel(engine, "fixture/01", &levels.transform(), error);
    EXPECT_TRUE(built) << error;
    return built ? *built : BuiltLevel{};
  }
  static GameObject& Child(GameObject& g, int i) { return g.transform().GetChild(i)->gameObject(); }
  static int Count(GameObject& g) { return g.transform().childCount(); }
  // The walk keeps its own stack, starts with the root and does not look at the active flag, so
  // pieces hidden until a zone fires are listed too.
  std::vector<GameObject*> All(GameObject& root) {
    std::vector<GameObject*> out;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      out.push_back(g);
      for (auto* c : g->transform().children()) stack.push_back(&c->gameObject());
    }
    return out;
  }
};

TEST_F(Builder, FixtureHasEveryZoneLaidOutAsItsKindExpects) {
  BuiltLevel b = Fixture();
  ASSERT_NE(b.root, nullptr);
  EXPECT_EQ(&b.root->transform().parent()->gameObject(), &levels);
  EXPECT_EQ(b.record.theme, "island");
  EXPECT_EQ(b.record.winReward, 100);
  EXPECT_EQ(b.record.survivalChances, 3);
  EXPECT_TRUE(b.record.isTimeBased);
  EXPECT_EQ(b.record.spawnPosition, Vec3(0, 1, 4)) << "on the surface, one unit up";
  EXPECT_EQ(b.spawnPoint->transform().position(), b.record.spawnPosition);

  std::map<PatchType, std::vector<TriggerManager*>> byKind;
  for (auto* z : b.zones) byKind[z->patchType].push_back(z);
  for (int k = 0; k <= int(PatchType::PhysicsEffects); ++k)
    EXPECT_FALSE(byKind[PatchType(k)].empty()) << "a zone of kind " << k;
  ASSERT_EQ(byKind[PatchType::CheckPoint].size(), 2u);

  // Blast: child 0 holds the bridge's eight blocks in order along the track.
  TriggerManager& blast = *byKind[PatchType::Blast][0];
  GameObject& pieces = Child(blast.gameObject(), 0);
  ASSERT_EQ(Count(pieces), 8);
  for (int i = 1; i < 8; ++i)
    EXPECT_GT(Child(pieces, i).transform().position().z,
              Child(pieces, i - 1).transform().position().z);
  ASSERT_TRUE(blast.effectParticles);
  EXPECT_EQ(blast.actionTime, 0.25f);
  // The effect's frame is the pieces' frame, so "piece + (0, 1, 0)" lands above the piece.
  EXPECT_EQ(blast.effectParticles->transform().parent()->position(), pieces.transform().position());
  // The checkpoints sit before and after the blast.
  const float blastZ = blast.transform().position().z;
  EXPECT_LT(byKind[PatchType::CheckPoint][0]->transform().position().z, blastZ);
  EXPECT_GT(byKind[PatchType::CheckPoint][1]->transform().position().z, blastZ);

  for (auto* cp : byKind[PatchType::CheckPoint]) {
    EXPECT_EQ(cp->gameObject().tag(), "CheckPoint");
    ASSERT_EQ(Count(cp->gameObject()), 2);
    EXPECT_TRUE(Child(cp->gameObject(), 0).activeSelf());
    EXPECT_FALSE(Child(cp->gameObject(), 1).activeSelf());
  }
  GameObject& tz = byKind[PatchType::Transparent][0]->gameObject();
  ASSERT_EQ(Count(tz), 2);
  EXPECT_EQ(Count(Child(tz, 0)), 3);
  EXPECT_EQ(Count(Child(tz, 1)), 3);
  EXPECT_FALSE(Child(tz, 1).activeSelf());
  EXPECT_LT(Child(Child(tz, 1), 0).GetComponent<eng::MeshRenderer>()->MaterialAt(0)->color.a, 1)
      << "the after look is see-through";

  GameObject& appear = Child(byKind[PatchType::Appear][0]->gameObject(), 0);
  ASSERT_GT(Count(appear), 0);
  for (int i = 0; i < Count(appear); ++i) EXPECT_FALSE(Child(appear, i).activeSelf());

  GameObject& move = byKind[PatchType::Move][0]->gameObject();
  ASSERT_EQ(Count(move), 1);
  auto* mrs = Child(move, 0).GetComponent<MRS_Manager>();
  ASSERT_NE(mrs, nullptr);
  EXPECT_FALSE(mrs->enabled());
  EXPECT_FALSE(Child(move, 0).GetComponent<eng::MeshRenderer>()->enabled())
      << "hidden until it fires";
  EXPECT_NEAR(Child(move, 0).transform().position().y - mrs->movementProps.movePosition.y -
                  move.transform().position().y,
              -6, 1e-3)
      << "it starts six below where it goes";

  GameObject& phys = byKind[PatchType::PhysicsEffects][0]->gameObject();
  ASSERT_EQ(Count(phys), 3);
  for (int i = 0; i < 3; ++i) {
    auto* rb = Child(phys, i).GetComponent<eng::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_NE(Child(phys, i).GetComponent<PhysicsEffects>(), nullptr);
  }
  EXPECT_EQ(Count(byKind[PatchType::Rotate][0]->gameObject()), 1);
  EXPECT_EQ(Count(byKind[PatchType::CamAngle][0]->gameObject()), 0);
}

TEST_F(Builder, FixtureHasEveryVolumeTagPropKindAndTheProbesLayers) {
  BuiltLevel b = Fixture();
  std::map<std::string, int> tags;
  int rotators = 0, movers = 0, boats = 0, scrollers = 0;
  const int track = eng::LayerMask::NameToLayer("Track");
  for (GameObject* g : All(*b.root)) {
    ++tags[g->tag()];
    rotators += g->GetComponent<ObjectRotator>() != nullptr;
    auto* m = g->GetComponent<MRS_Manager>();
    movers += m && m->isOnEnable && m->enabled();
    boats += g->name() == "Boat";
    scrollers += g->GetComponent<ScrollerManager>() != nullptr;
    if (g->name().rfind("Piece ", 0) == 0) {
      // A gate's wall is a solid prop standing on the track; every other piece is track.
      const bool wall =
          g->name().find(" gate") != std::string::npos && g->GetComponent<MRS_Manager>();
      EXPECT_EQ(g->layer(), wall ? eng::LayerMask::NameToLayer("Prop") : track) << g->path();
      EXPECT_NE(g->GetComponent<eng::BoxCollider>(), nullptr) << g->path();
      EXPECT_NE(g->GetComponentInChildren<eng::MeshRenderer>(true), nullptr) << g->path();
    }
  }
  for (const char* t : {"Boost", "CheckPoint", "Confetti", "ExitTrigger", "DeadZone", "FlipHurdle",
                        "Hurdle", "Finish"})
    EXPECT_GT(tags[t], 0) << t;
  EXPECT_GE(tags["DeadZone"], 2) << "the one under the whole track and the fixture's own";
  EXPECT_EQ(rotators, 1);
  EXPECT_EQ(movers, 3) << "the moving prop, the elevator and the gate's wall";
  EXPECT_EQ(boats, 1);
  EXPECT_EQ(scrollers, 1);

  // The dead zone under the whole track spans it and lies below its lowest point.
  GameObject* dead = engine.FindByPath(b.root->path() + "/Volumes/DeadZone");
  ASSERT_NE(dead, nullptr);
  auto* box = dead->GetComponent<eng::BoxCollider>();
  EXPECT_TRUE(box->isTrigger());
  EXPECT_GT(box->size().z, b.record.finishPosition.z + 50);
  EXPECT_LT(dead->transform().position().y, -10);

  // A flip hurdle: the flip trigger's parent carries the (disabled) motion.
  for (GameObject* g : All(*b.root))
    if (g->CompareTag("FlipHurdle")) {
      auto* flip = g->transform().parent()->gameObject().GetComponent<MRS_Manager>();
      ASSERT_NE(flip, nullptr);
      EXPECT_FALSE(flip->enabled());
      EXPECT_TRUE(flip->isOnEnable);
    }
}

TEST_F(Builder, ABadFileIsRefusedWholeAndTheSceneStaysAsItWas) {
  Fixture();
  std::size_t before = 0;
  engine.ForEachObject([&](GameObject&) { ++before; }, true);
  std::string error;
  auto built =
      BuildLevelFromText(engine,
                         R"({"theme": "island", "level": {}, "track": [{"flat": 40, "name": "a"}],
      "zones": [{"kind": "appear", "pieces": "a"}, {"kind": "blast", "pieces": "a", "actionTime": -1}]})",
                         "broken.level.json", &levels.transform(), error);
  EXPECT_FALSE(built);
  EXPECT_NE(error.find("broken.level.json: zone 1: field \"actionTime\""), std::string::npos)
      << error;
  std::size_t after = 0;
  engine.ForEachObject([&](GameObject&) { ++after; }, true);
  EXPECT_EQ(after, before);
  EXPECT_FALSE(BuildLevel(engine, "fixture/99", &levels.transform(), error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

// What a reset must bring back, object by object.
struct Pose {
  bool active;
  Vec3 position, scale;
  eng::Quat rotation;
  // -1 means the object has no such component, 0 that it is off and 1 that it is on, so a
  // component gained or lost shows as a difference too.
  int meshOn, kinematic, mrsOn;
};

std::map<GameObject*, Pose> Snapshot(const std::vector<GameObject*>& all) {
  std::map<GameObject*, Pose> out;
  for (GameObject* g : all) {
    if (g->name() == "Particles" || g->GetComponent<ObjectRotator>())
      continue;  // effects, spinners
    if (auto* m = g->GetComponent<MRS_Manager>(); m && m->isOnEnable && m->enabled())
      continue;  // always moving
    auto& t = g->transform();
    auto* mr = g->GetComponent<eng::MeshRenderer>();
    auto* rb = g->GetComponent<eng::Rigidbody>();
    auto* mrs = g->GetComponent<MRS_Manager>();
    out[g] = {g->activeSelf(),
              t.localPosition(),
              t.localScale(),
              t.localRotation(),
              mr ? int(mr->enabled()) : -1,
              rb ? int(rb->isKinematic()) : -1,
              mrs ? int(mrs->enabled()) : -1};
  }
  return out;
}

TEST_F(Builder, DrivingThroughFiresEveryZoneOnceAndResetBringsEverythingBack) {
  BuiltLevel b = Fixture();
  engine.Frame();
  const auto all = All(*b.root);
  const auto first = Snapshot(all);

  // A body on the surface line at 15 m/s stands in for the car; it flies the gaps.
  GameObject& car = engine.CreateGameObject("Car");
  car.SetTag("Player");
  car.AddComponent<eng::BoxCollider>().SetSize(Vec3(2, 1, 4));
  auto& rb = car.AddComponent<eng::Rigidbody>();
  rb.SetIsKinematic(true);
  LevelFile file;
  std::string error;
  ASSERT_TRUE(LoadLevel("fixture/01", file, error)) << error;
  const TrackLayout layout = LayOut(file);
  for (float z = 4; z < b.record.finishPosition.z - 2; z += 0.3f) {
    rb.MovePosition(Vec3(0, layout.SurfaceY(z) + 1.2f, z));
    engine.Frame();
  }
  engine.RunFor(4);  // let every sequence finish
  for (auto* z : b.zones) EXPECT_TRUE(z->isAction()) << z->gameObject().path();
  // The flip hurdle is raised by the vehicle's behaviour; stand in for it.
  for (GameObject* g : all)
    if (g->CompareTag("FlipHurdle"))
      g->transform().parent()->gameObject().GetComponent<MRS_Manager>()->SetEnabled(true);
  engine.RunFor(1);

  const auto fired = Snapshot(all);
  int changed = 0;
  for (auto& [obj, p] : fired) {
    const Pose& q = first.at(obj);
    changed += p.active != q.active || glm::distance(p.position, q.position) > 1e-3f ||
               p.meshOn != q.meshOn || p.kinematic != q.kinematic || p.mrsOn != q.mrsOn;
  }
  EXPECT_GT(changed, 15) << "the zones did change the level";

  car.transform().SetPosition(Vec3(0, 1000, 0));
  ResetLevel(*b.root);
  engine.Frame();
  const auto reset = Snapshot(all);
  for (auto& [obj, q] : first) {
    const Pose& p = reset.at(obj);
    const std::string path = obj->path();
    EXPECT_EQ(p.active, q.active) << path;
    EXPECT_LT(glm::distance(p.position, q.position), 1e-3f) << path;
    EXPECT_LT(glm::distance(p.scale, q.scale), 1e-3f) << path;
    EXPECT_GT(std::abs(glm::dot(p.rotation, q.rotation)), 1 - 1e-5f) << path;
    EXPECT_EQ(p.meshOn, q.meshOn) << path;
    EXPECT_EQ(p.kinematic, q.kinematic) << path;
    EXPECT_EQ(p.mrsOn, q.mrsOn) << path;
  }
  for (auto* z : b.zones) EXPECT_FALSE(z->isAction());
  engine.RunFor(2);
  EXPECT_EQ(Snapshot(all).size(), first.size());
  const auto later = Snapshot(all);
  for (auto& [obj, q] : first)
    EXPECT_LT(glm::distance(later.at(obj).position, q.position), 1e-3f)
        << obj->path() << " stays put after the reset";
}

}  // namespace
}  // namespace game
