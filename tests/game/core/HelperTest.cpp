/*
 * Checks that repainting a car changes the texture of materials whose name contains "_Body", in
 * that exact case, through the whole object tree. The fixture builds renderers from shared
 * materials, and the tests read the result back through MaterialAt. After a repaint that gives the
 * renderer's own copy; with nothing to repaint it still gives the shared material.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/RenderComponents.h"
#include "game/core/Helper.h"

namespace game {
namespace {

class SetTexturesTest : public ::testing::Test {
 protected:
  // The order of mats fixes the slots: the first material is MaterialAt(0), the second
  // MaterialAt(1).
  eng::MeshRenderer& AddRenderer(eng::GameObject& go, std::initializer_list<eng::Material*> mats) {
    auto& r = go.AddComponent<eng::MeshRenderer>();
    for (eng::Material* m : mats) r.sharedMaterials.emplace_back(m, m->name);
    return r;
  }
  eng::Engine engine;
  eng::Material carBody{"Car_Body_2"}, wheel{"Wheel"}, body{"Body"}, lowerBody{"car_body"},
      paint{"Paint_Body"};
  eng::Texture oldTex{"old", {}}, newTex{"new", {}};
};

TEST_F(SetTexturesTest, RepaintsBodyMaterialsOfTheWholeTreeOnly) {
  // Starting all five from oldTex lets the checks tell an untouched material from a repainted one.
  for (eng::Material* m : {&carBody, &wheel, &body, &lowerBody, &paint}) m->mainTexture = &oldTex;
  eng::GameObject& car = engine.CreateGameObject("Car");
  eng::GameObject& part = engine.CreateGameObject("Part", &car.transform());
  eng::GameObject& hidden = engine.CreateGameObject("Hidden", &part.transform());
  // Two levels below the car and inactive, so a search limited to direct children or active
  // objects would miss it.
  hidden.SetActive(false);
  auto& top = AddRenderer(car, {&carBody, &wheel});
  auto& mid = AddRenderer(part, {&body, &lowerBody});
  auto& low = AddRenderer(hidden, {&paint});

  Helper::SetTextures(car, &newTex);
  EXPECT_EQ(top.MaterialAt(0)->mainTexture, &newTex);  // Car_Body_2: substring match
  EXPECT_EQ(top.MaterialAt(1)->mainTexture, &oldTex);  // Wheel
  EXPECT_EQ(mid.MaterialAt(0)->mainTexture, &oldTex);  // Body: no underscore
  EXPECT_EQ(mid.MaterialAt(1)->mainTexture, &oldTex);  // car_body: case differs
  EXPECT_EQ(low.MaterialAt(0)->mainTexture, &newTex);  // inactive parts too
  EXPECT_EQ(carBody.mainTexture, &oldTex);             // the shared material is untouched
}

TEST_F(SetTexturesTest, NoBodyMaterialChangesNothing) {
  wheel.mainTexture = &oldTex;
  eng::GameObject& car = engine.CreateGameObject("Car");
  // Neither "Wheel" nor "Body" contains "_Body", so no slot qualifies.
  auto& r = AddRenderer(car, {&wheel, &body});
  Helper::SetTextures(car, &newTex);
  EXPECT_EQ(r.MaterialAt(0), &wheel);  // still drawing the shared material, no copy made
  EXPECT_EQ(wheel.mainTexture, &oldTex);
}

}  // namespace
}  // namespace game
