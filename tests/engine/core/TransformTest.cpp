#include <gtest/gtest.h>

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
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5);
  }
}

TEST(Transform, WorldPoseFollowsParentsAndReparentingKeepsIt) {
  eng::Engine engine;
  auto& parent = engine.CreateGameObject("p");
  auto& child = engine.CreateGameObject("c", &parent.transform());
  child.transform().SetLocalPosition({0, 0, 2});
  parent.transform().SetPosition({1, 0, 0});
  parent.transform().SetEulerAngles({0, 90, 0});
  ExpectVec(child.transform().position(), {3, 0, 0}, "child turned with its parent");
  ExpectVec(child.transform().forward(), {1, 0, 0}, "child forward");

  const auto v = child.transform().worldVersion();
  parent.transform().SetLocalScale({2, 2, 2});
  EXPECT_GT(child.transform().worldVersion(), v) << "parent change bumps the child's version";
  ExpectVec(child.transform().position(), {5, 0, 0}, "scaled");

  child.transform().SetParent(nullptr);
  ExpectVec(child.transform().position(), {5, 0, 0}, "world position stays");
  EXPECT_EQ(engine.roots().size(), 2u);
  parent.transform().SetParent(&child.transform());
  EXPECT_EQ(child.transform().childCount(), 1);
  child.transform().SetParent(&parent.transform());  // refused: would make a loop
  EXPECT_EQ(child.transform().parent(), nullptr);
}

TEST(Transform, ReparentUnderInactiveParentDeactivates) {
  eng::Engine engine;
  auto& off = engine.CreateGameObject("off");
  off.SetActive(false);
  auto& go = engine.CreateGameObject("go");
  go.transform().SetParent(&off.transform());
  EXPECT_FALSE(go.activeInHierarchy());
  go.transform().SetParent(nullptr);
  EXPECT_TRUE(go.activeInHierarchy());
}

}  // namespace
