#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"

namespace {

void ExpectVec(const eng::Vec3& a, const eng::Vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-5) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5) << what;
}

TEST(Transform, EulerTurnsZThenXThenYInALeftHandedFrame) {
  struct Row {
    eng::Vec3 euler, forward, up;
    const char* what;
  };
  const Row rows[] = {
      {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}, "yaw +90 turns forward to the right"},
      {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}, "pitch +90 tips the nose down"},
      {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}, "roll +90 leans up toward -X"},
      // Order check: roll first, then pitch, then yaw; any other order gives other axes.
      {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}, "pitch then yaw"},
      {{0, 90, 90}, {1, 0, 0}, {0, 0, 1}, "roll then yaw"},
  };
  // For {90, 90, 0}, pitch takes forward to (0,-1,0), which yaw leaves alone, and takes up to
  // (0,0,1), which yaw turns to (1,0,0). With yaw first, forward would end at (1,0,0).
  for (const Row& r : rows) {
    const eng::Quat q = eng::EulerToQuat(r.euler);
    ExpectVec(q * eng::Vec3(0, 0, 1), r.forward, r.what);
    ExpectVec(q * eng::Vec3(0, 1, 0), r.up, r.what);
  }
}

TEST(Transform, EulerRoundTrips) {
  for (eng::Vec3 e : {eng::Vec3(10, 20, 30), eng::Vec3(350, 5, 270), eng::Vec3(45, 180, 0)}) {
    const eng::Quat q = eng::EulerToQuat(e);
    const eng::Quat back = eng::EulerToQuat(eng::QuatToEuler(q));
    // q and -q are the same rotation, so the dot product may be 1 or -1. Angles are not compared,
    // because different Euler triples can give one rotation.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5);
  }
}

// A mirror of poses relies on this: whenever a transform's world version moves, its watcher
// was told, whatever moved it, and a watcher no longer watching hears nothing.
TEST(Transform, WatcherIsToldOfEveryChangeOfTheWorldPose) {
  struct Counter : eng::TransformWatcher {
    int told = 0;
    void WorldPoseChanged(eng::Transform&) override { ++told; }
  } counter;
  eng::Engine engine;
  auto& top = engine.CreateGameObject("top");
  auto& mid = engine.CreateGameObject("mid", &top.transform());
  auto& leaf = engine.CreateGameObject("leaf", &mid.transform());
  auto& other = engine.CreateGameObject("other");
  eng::Transform& t = leaf.transform();
  (void)t.position();
  t.AddWatcher(&counter);
  t.AddWatcher(&counter);  // once is enough

  struct Step {
    const char* what;
    std::function<void()> act;
    bool read;  // the pose is read afterwards, as a mirror does
  };
  const Step steps[] = {
      {"own position",
       [&] {
         t.SetPosition({1, 2, 3});
       },
       true},
      {"grandparent turns",
       [&] {
         top.transform().SetEulerAngles({0, 90, 0});
       },
       false},
      {"parent scales, not read in between",
       [&] {
         mid.transform().SetLocalScale({2, 2, 2});
       },
       true},
      {"parent moves after the read",
       [&] {
         mid.transform().SetLocalPosition({0, 1, 0});
       },
       true},
      {"moved under another parent", [&] { t.SetParent(&other.transform(), false); }, true},
      {"the new parent moves",
       [&] {
         other.transform().Translate({0, 0, 4});
       },
       true},
      {"the old parent moves",
       [&] {
         mid.transform().SetLocalPosition({9, 9, 9});
       },
       true},
  };
  for (const Step& s : steps) {
    const std::uint32_t v = t.worldVersion();
    const int told = counter.told;
    s.act();
    EXPECT_EQ(t.worldVersion() != v, counter.told > told) << s.what;
    EXPECT_LE(counter.told - told, 1) << s.what;
    if (s.read) (void)t.position();
  }
  EXPECT_EQ(counter.told, 5) << "all but the change to a pose not yet read and the old parent";

  t.RemoveWatcher(&counter);
  t.SetPosition({0, 0, 0});
  EXPECT_EQ(counter.told, 5);
}

TEST(Transform, WorldPoseFollowsParentsAndReparentingKeepsIt) {
  eng::Engine engine;
  auto& parent = engine.CreateGameObject("p");
  auto& child = engine.CreateGameObject("c", &parent.transform());
  child.transform().SetLocalPosition({0, 0, 2});
  parent.transform().SetPosition({1, 0, 0});
  parent.transform().SetEulerAngles({0, 90, 0});
  // Yaw 90 turns the local (0,0,2) into (2,0,0); adding the parent's (1,0,0) gives (3,0,0). With
  // scale 2 the offset becomes 4, hence 5 further down.
  ExpectVec(child.transform().position(), {3, 0, 0}, "child turned with its parent");
  ExpectVec(child.transform().forward(), {1, 0, 0}, "child forward");

  const auto v = child.transform().worldVersion();
  parent.transform().SetLocalScale({2, 2, 2});
  EXPECT_GT(child.transform().worldVersion(), v) << "parent change bumps the child's version";
  ExpectVec(child.transform().position(), {5, 0, 0}, "scaled");

  // With one argument SetParent keeps the world pose, so the local values must absorb the old
  // parent's turn and scale.
  child.transform().SetParent(nullptr);
  ExpectVec(child.transform().position(), {5, 0, 0}, "world position stays");
  EXPECT_EQ(engine.roots().size(), 2u);
  parent.transform().SetParent(&child.transform());
  EXPECT_EQ(child.transform().childCount(), 1);
  child.transform().SetParent(&parent.transform());  // refused: would make a loop
  // The parent already hangs below the child, so the refused call leaves the child a root.
  EXPECT_EQ(child.transform().parent(), nullptr);
}

TEST(Transform, ReparentUnderInactiveParentDeactivates) {
  eng::Engine engine;
  auto& off = engine.CreateGameObject("off");
  off.SetActive(false);
  auto& go = engine.CreateGameObject("go");
  go.transform().SetParent(&off.transform());
  EXPECT_FALSE(go.activeInHierarchy());
  // The object's own active flag was not touched by the move, so leaving the inactive parent is
  // enough to make it active again.
  go.transform().SetParent(nullptr);
  EXPECT_TRUE(go.activeInHierarchy());
}

}  // namespace
