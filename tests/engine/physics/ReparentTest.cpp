// Colliders changing bodies, and bodies moved while their shapes change.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace eng {
namespace {

// Casts straight down at x and tells which body, if any, holds what it hits.
Rigidbody* BodyBelow(float x) {
  RaycastHit hit;
  if (!Physics::Raycast({x, 50, 0}, {0, -1, 0}, &hit, 100)) return nullptr;
  return hit.collider ? hit.collider->attachedRigidbody() : nullptr;
}

TEST(Reparent, ColliderMovedToAnotherBodyTravelsWithIt) {
  Log::SetEcho(false);
  Engine engine;
  auto body = [&](const char* name, float x) -> GameObject& {
    GameObject& go = engine.CreateGameObject(name);
    go.transform().SetPosition({x, 0, 0});
    auto& rb = go.AddComponent<Rigidbody>();
    rb.SetIsKinematic(true);
    go.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    return go;
  };
  GameObject& a = body("A", 0);
  GameObject& b = body("B", 20);
  // A wide plate on a child of A, out at x = 5.
  GameObject& plate = engine.CreateGameObject("Plate", &a.transform());
  plate.transform().SetLocalPosition({5, 0, 0});
  plate.AddComponent<BoxCollider>().SetSize({2, 0.2f, 2});
  engine.RunFrames(2);
  ASSERT_EQ(BodyBelow(5), a.GetComponent<Rigidbody>());

  // Hand the plate to B, keeping its place in the world, then move B away.
  plate.transform().SetParent(&b.transform());
  b.transform().SetPosition({40, 0, 0});
  engine.RunFrames(2);
  EXPECT_EQ(BodyBelow(5), nullptr) << "A no longer holds the plate";
  EXPECT_EQ(BodyBelow(25), b.GetComponent<Rigidbody>()) << "the plate moved with B";
}

TEST(Reparent, BodyTeleportedWhileItsShapesChangeArrivesWhereItWasSent) {
  // A respawn: the body is put somewhere else in the same frame it gets another collider.
  Log::SetEcho(false);
  Engine engine;
  GameObject& go = engine.CreateGameObject("Piece");
  go.AddComponent<Rigidbody>().SetIsKinematic(true);
  go.AddComponent<BoxCollider>().SetSize({2, 1, 2});
  engine.RunFrames(2);
  ASSERT_EQ(BodyBelow(0), go.GetComponent<Rigidbody>());
  go.transform().SetPosition({30, 0, 0});
  GameObject& extra = engine.CreateGameObject("Extra", &go.transform());
  extra.AddComponent<BoxCollider>().SetSize({1, 1, 1});
  engine.RunFrames(2);
  EXPECT_EQ(BodyBelow(0), nullptr) << "nothing left at the old place";
  EXPECT_EQ(BodyBelow(30), go.GetComponent<Rigidbody>()) << "the body went where it was sent";
}

}  // namespace
}  // namespace eng
