/*
 * Runs the TweenOnStart component from scene text, through the scene builder and into a running
 * engine. The types are registered before any text is parsed, since the builder has to know the
 * component by its name. One test follows the resulting motion, the other expects faulty settings
 * to stop the build.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "engine/data/SceneFiles.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenOnStart.h"

namespace {

// Builds a scene from text into the engine, as a scene file would.
eng::GameObject* Load(eng::Engine& engine, const std::string& text) {
  auto builder = eng::data::SceneFromText(text, "test.scene.json");
  std::string error;
  while (!builder->finished())
    if (!builder->Step(100, error)) {
      // ADD_FAILURE doesn't leave the function, so null is returned and the caller must check for
      // it.
      ADD_FAILURE() << error;
      return nullptr;
    }
  return engine.Adopt(builder->TakeObjects());
}

TEST(TweenOnStart, AScenePieceMovesBackAndForthFromItsFile) {
  eng::Log::SetEcho(false);
  eng::RegisterDataBuiltins();
  eng::RegisterTweenTypes();
  eng::Engine engine;
  eng::GameObject* piece = Load(engine, R"({ "objects": [ { "name": "Mover",
      "transform": { "position": [10, 0, 0] },
      "components": [ { "type": "TweenOnStart", "action": "moveBy", "amount": [0, 4, 0],
                        "time": 1, "easeType": "linear", "loopType": "pingPong" } ] } ] })");
  ASSERT_NE(piece, nullptr);
  engine.RunFor(0.52);  // first move starts the frame after Start
  // One 0.02 s frame to start, then 0.5 s at 4 units per second gives 2. The tolerance covers one
  // frame of travel, 0.08.
  EXPECT_NEAR(piece->transform().position().y, 2.0f, 0.1f);
  engine.RunFor(0.5);
  EXPECT_NEAR(piece->transform().position().y, 4.0f, 0.1f) << "reached the far end";
  engine.RunFor(1.0);
  EXPECT_NEAR(piece->transform().position().y, 0.0f, 0.1f) << "and came back";
  EXPECT_FLOAT_EQ(piece->transform().position().x, 10.0f);
}

TEST(TweenOnStart, BadSettingsRefuseTheFile) {
  eng::RegisterDataBuiltins();
  eng::RegisterTweenTypes();
  for (const char* bad : {R"("action": "jump")", R"("time": -1)", R"("loopType": "twice")"}) {
    // The assembled text is well-formed JSON, so only the setting can be refused.
    auto builder = eng::data::SceneFromText(
        std::string(R"({ "objects": [ { "name": "P", "components": [ { "type": "TweenOnStart", )") +
            bad + "} ] } ] }",
        "bad.scene.json");
    std::string error;
    bool ok = true;
    while (ok && !builder->finished()) ok = builder->Step(100, error);
    EXPECT_FALSE(ok) << bad;
    EXPECT_NE(error.find("TweenOnStart"), std::string::npos) << error;
  }
}

}  // namespace
