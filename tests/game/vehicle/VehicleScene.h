#pragma once
// A small level built in code for the vehicle's tests: a flat box track on the Ground layer,
// the stock kit car with a CarManager (probe pointing down from under the chassis) and a
// gameplay controller with one level, stepped with the manual clock (0.02 s a frame).

#include <gtest/gtest.h>

#include <string>

#include "app/Registration.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/data/SceneFiles.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/gameplay/GSF_GameController.h"
#include "game/vehicle/CarManager.h"
#include "tests/game/core/CoreTest.h"
#include "vehiclekit/CarController.h"
#include "vehiclekit/CarFactory.h"

namespace game::test {

inline int Layer(const char* name) {
  return eng::LayerMask::NameToLayer(name);
}

struct VehicleScene : gametest::CoreTest {
  GSF_GameController* gc = nullptr;
  eng::GameObject* car = nullptr;
  CarManager* cm = nullptr;
  eng::Rigidbody* rb = nullptr;

  void SetUp() override {
    CoreTest::SetUp();
    app::RegisterAllTypes();
    eng::LayerMask::Load(std::string(SKY_SOURCE_DIR) + "/content/layers.json");
    engine = std::make_unique<eng::Engine>();
    GameManager& gm = GameManager::Instance();
    gm = GameManager{};
    gm.Initialized = true;  // no save file to load
    SaveData::Instance().isVibration = false;
  }

  // The track: a flat box whose top is y = 0 from z = -50 to z = 250.
  eng::GameObject& Track() {
    eng::GameObject& t = vkit::BuildPiece(*engine, {0, 0, 100}, {8, 1, 300});
    t.SetLayer(Layer("Ground"));
    return t;
  }

  // The controller with one level of `chances` survival chances; the car as its vehicle.
  void Controller(int chances = 3) {
    eng::GameObject& go = engine->CreateGameObject("Controller");
    gc = &go.AddComponent<GSF_GameController>();
    gc->modeProps.resize(1);
    gc->modeProps[0].gameplay_Level_Props.resize(1);
    gc->modeProps[0].gameplay_Level_Props[0].record.survivalChances = chances;
    gc->modeProps[0].gameplay_Level_Props[0].record.winReward = 100;
  }

  // The kit car at `at` with a CarManager; the controller keeps it as its vehicle.
  eng::GameObject& Car(eng::Vec3 at, bool sideOn = true) {
    vkit::CarDef build;
    build.sideOn = sideOn;
    car = &vkit::BuildCar(*engine, at, build);
    car->GetComponent<vkit::CarController>()->settings.useInputAxes = false;  // scripted only
    eng::GameObject& probe = engine->CreateGameObject("RayPoint", &car->transform());
    probe.transform().SetLocalPosition({0, 0.45f, 0});
    probe.transform().SetLocalRotation(eng::EulerToQuat({180, 0, 0}));  // up points down
    cm = &car->AddComponent<CarManager>();
    cm->rayPoint.Reset(&probe);
    cm->groundMask = eng::LayerMask::GetMask({"Ground", "Track"});
    cm->dangerZoneMask = eng::LayerMask::GetMask({"DangerZone"});
    rb = car->GetComponent<eng::Rigidbody>();
    if (gc != nullptr) {
      gc->playerProps.resize(1);
      gc->playerProps[0].player.Reset(car);
    }
    return *car;
  }

  // The shipped stock vehicle, its prefab's instance at `at`; null (a failure reported) when
  // the prefab does not load.
  eng::GameObject* StockVehicle(eng::Vec3 at) {
    std::string error;
    const eng::GameObject* tpl = eng::data::Prefabs::Get("vehicles/Stock", &error);
    if (!tpl) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    return engine->Instantiate(*tpl, at, eng::Quat(1, 0, 0, 0));
  }

  // A trigger box tagged `tag` centred at `at`.
  eng::GameObject& Volume(const std::string& tag, eng::Vec3 at, eng::Vec3 size = {6, 4, 2}) {
    eng::GameObject& v = engine->CreateGameObject(tag + "Volume");
    v.SetTag(tag);
    v.SetLayer(Layer("Trigger"));
    v.transform().SetPosition(at);
    auto& box = v.AddComponent<eng::BoxCollider>();
    box.SetSize(size);
    box.SetIsTrigger(true);
    return v;
  }

  void Frames(int n) { engine->RunFrames(n); }
  void Seconds(float s) { engine->RunFrames(int(s / 0.02f + 0.5f)); }
};

}  // namespace game::test
