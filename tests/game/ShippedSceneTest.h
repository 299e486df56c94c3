#pragma once
// CoreTest over the shipped content: the layer table and every module's types, and an engine
// that loads content/scenes with the input and interface systems in place.

#include <memory>

#include "app/Registration.h"
#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/data/SceneFiles.h"
#include "engine/input/Input.h"
#include "engine/ui/UISystem.h"
#include "game/core/GameManager.h"
#include "tests/game/core/CoreTest.h"

namespace gametest {

class ShippedSceneTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    eng::LayerMask::Load(eng::ContentPath("layers.json"));
    app::RegisterAllTypes();
    game::GameManager::Instance() = game::GameManager();
    eng::EngineOptions options;
    options.scenes = std::make_unique<eng::data::FileSceneSource>();
    engine = std::make_unique<eng::Engine>(std::move(options));
    engine->System<eng::InputSystem>();
    engine->System<eng::UISystem>();
  }
};

}  // namespace gametest
