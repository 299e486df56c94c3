// Vehicle looks: eight bodies with every part in its slot and eight different side views;
// dressing a vehicle changes what is drawn and nothing else (objects, poses, colliders).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "game/core/VehicleLooks.h"

namespace game {
namespace {

// The top of the side view in 24 steps along the vehicle: what tells one silhouette from another.
std::array<float, 24> SideView(const std::vector<std::pair<eng::MeshGeometry, int>>& parts) {
  std::array<float, 24> top{};
  for (const auto& [m, slot] : parts)
    for (const eng::Vertex& v : m.vertices) {
      const int bin = std::clamp(int((v.position.z + 2.6f) / 5.2f * 24.0f), 0, 23);
      top[size_t(bin)] = std::max(top[size_t(bin)], v.position.y);
    }
  return top;
}

TEST(VehicleLooks, EightBodiesWithEveryPartAndTheirOwnSilhouettes) {
  RegisterVehicleMeshes();
  ASSERT_EQ(VehicleLookCount(), 8);
  std::vector<std::array<float, 24>> views;
  for (int i = 0; i < VehicleLookCount(); ++i) {
    const std::string name = VehicleLookName(i);
    const auto body = eng::BuildRegisteredMesh("vehicle/body/" + name);
    ASSERT_EQ(body.size(), 6u) << name;
    for (int slot : {0, 1, 2, 3, 4, 5})
      EXPECT_GT(body[size_t(slot)].first.triangleCount(), 0u) << name << " slot " << slot;
    for (const char* piece : {"front", "rear", "cabin"}) {
      size_t tris = 0;
      for (const auto& p : eng::BuildRegisteredMesh("vehicle/wreck/" + name + "/" + piece))
        tris += p.first.triangleCount();
      EXPECT_GT(tris, 10u) << name << " wreck " << piece;
    }
    views.push_back(SideView(eng::BuildRegisteredMesh("vehicle/display/" + name)));
  }
  for (size_t a = 0; a < views.size(); ++a)
    for (size_t b = a + 1; b < views.size(); ++b) {
      float diff = 0;
      for (size_t k = 0; k < 24; ++k) diff += std::abs(views[a][k] - views[b][k]);
      EXPECT_GT(diff, 1.0f) << VehicleLookName(int(a)) << " and " << VehicleLookName(int(b))
                            << " look alike from the side";
    }
  EXPECT_FALSE(eng::BuildRegisteredMesh("vehicle/wheel").empty());
}

TEST(VehicleLooks, DressingChangesOnlyWhatIsDrawn) {
  eng::Engine engine;
  eng::RegisterRenderTypes();
  RegisterVehicleMeshes();
  auto& assets = eng::RenderAssets::Instance();
  assets.Load();
  eng::GameObject& car = engine.CreateGameObject("DuneHopper");
  eng::GameObject& shell = engine.CreateGameObject("Shell");
  shell.transform().SetParent(&car.transform(), false);
  shell.transform().SetLocalPosition({0, 0.15f, 0});
  auto& body = shell.AddComponent<eng::MeshRenderer>();
  body.mesh = "car_body";
  eng::Material* paint = assets.FindMaterial("DuneHopper_Body");
  ASSERT_NE(paint, nullptr);
  body.sharedMaterials = {{paint, paint->name}};
  eng::GameObject& bar = engine.CreateGameObject("RollBar");
  bar.transform().SetParent(&shell.transform(), false);
  bar.transform().SetLocalPosition({0, 1.5f, -0.4f});
  auto& barLook = bar.AddComponent<eng::MeshRenderer>();
  eng::GameObject& hull = engine.CreateGameObject("Body");
  hull.transform().SetParent(&car.transform(), false);
  auto& box = hull.AddComponent<eng::BoxCollider>();
  box.SetSize({1.7f, 0.5f, 3.4f});
  eng::GameObject& tyre = engine.CreateGameObject("Tyre");
  tyre.transform().SetParent(&car.transform(), false);
  tyre.transform().SetLocalPosition({-0.8f, 0.65f, 1.1f});
  auto& tyreLook = tyre.AddComponent<eng::MeshRenderer>();
  tyreLook.mesh = "cylinder";

  auto poses = [&] {
    std::vector<eng::Vec3> p;
    for (eng::GameObject* go : {&car, &shell, &bar, &hull, &tyre})
      p.push_back(go->transform().position());
    return p;
  };
  const auto before = poses();
  const size_t children = car.transform().childCount();
  ASSERT_TRUE(DressVehicle(car));
  EXPECT_EQ(poses(), before);
  EXPECT_EQ(car.transform().childCount(), children);
  EXPECT_EQ(box.size(), eng::Vec3(1.7f, 0.5f, 3.4f));
  EXPECT_EQ(body.mesh, "vehicle/body/DuneHopper");
  ASSERT_EQ(body.sharedMaterials.size(), 6u);
  EXPECT_EQ(body.sharedMaterials[0].get(), paint);  // the paint stays on the body slot alone
  for (size_t i = 1; i < 6; ++i)
    EXPECT_EQ(body.sharedMaterials[i]->name.find("_Body"), std::string::npos);
  EXPECT_FALSE(barLook.enabled());  // the body has its own roll cage
  EXPECT_EQ(tyreLook.mesh, "vehicle/wheel");

  eng::GameObject& unknown = engine.CreateGameObject("NoSuchCar");
  EXPECT_FALSE(DressVehicle(unknown));
}

// The selection's model wears the body material the drive paints: its picture, not a colour
// near it.
TEST(VehicleLooks, TheDisplayModelWearsThePaintItIsDrivenIn) {
  eng::Engine engine;
  eng::RegisterRenderTypes();
  RegisterVehicleMeshes();
  auto& assets = eng::RenderAssets::Instance();
  assets.Load();
  for (int i = 0; i < VehicleLookCount(); ++i) {
    eng::GameObject& display = engine.CreateGameObject("Vehicle" + std::to_string(i + 1));
    eng::GameObject& part = engine.CreateGameObject("Body");
    part.transform().SetParent(&display.transform(), false);
    part.AddComponent<eng::MeshRenderer>().color = eng::Color{0.3f, 0.3f, 0.3f, 1};
    DressDisplayModel(display, i);
    const auto* look = display.GetComponent<eng::MeshRenderer>();
    ASSERT_TRUE(look && !look->sharedMaterials.empty()) << i;
    const std::string want = i == 0 ? "Car_Body" : std::string(VehicleLookName(i)) + "_Body";
    EXPECT_EQ(look->sharedMaterials[0].get(), assets.FindMaterial(want)) << want;
    if (i > 0) {
      EXPECT_NE(look->sharedMaterials[0]->mainTexture, nullptr) << want;
    }
    EXPECT_FALSE(part.GetComponent<eng::MeshRenderer>()->enabled());
  }
}

}  // namespace
}  // namespace game
