#pragma once
// Menu screens under test: the shared game fixture (a scratch data folder with the save file
// and preferences), the real scene files of content/scenes, and small builders for widgets
// made in code.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Registration.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/data/SceneFiles.h"
#include "engine/platform/Application.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/menus/DailyCalendar.h"
#include "tests/game/core/CoreTest.h"

namespace menutest {

namespace fs = std::filesystem;

class MenuFixture : public gametest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    app::RegisterAllTypes();
    OpenPrefs();
    game::GameManager::Instance() = game::GameManager();
    game::GameManager::Instance().Initialized = true;  // the profile below is the loaded one
    NewEngine();
  }

  void TearDown() override {
    CoreTest::TearDown();
    game::DailyClock::Set(std::nullopt);
    eng::Application::ResetPlatform();
  }

  void NewEngine() {
    made.clear();
    engine.reset();
    eng::EngineOptions options;
    options.scenes = std::make_unique<eng::data::FileSceneSource>();
    engine = std::make_unique<eng::Engine>(std::move(options));
  }

  // Loads a scene of content/scenes and runs its first second (the screens start in the
  // first frame; the panels have popped in by the end).
  void Open(const char* scene) {
    ASSERT_TRUE(engine->LoadSceneNow(scene)) << scene;
    engine->RunFor(1.0);
  }

  eng::GameObject* At(const std::string& path) const { return engine->FindByPath(path); }
  bool Shown(const std::string& path) const {
    eng::GameObject* go = At(path);
    return go && go->activeInHierarchy();
  }

  nlohmann::json Saved() const {
    std::ifstream in(dir / "SavedGame.json");
    return nlohmann::json::parse(in, nullptr, false);
  }
  static int LogCount(std::string_view needle) {
    int n = 0;
    for (const auto& line : eng::Log::Lines()) n += line.text.find(needle) != std::string::npos;
    return n;
  }
  bool SaveExists() const { return fs::exists(dir / "SavedGame.json"); }

  // Widgets made in code.
  // Objects made in code are remembered by name (the last of a name wins), also while inactive.
  eng::GameObject& Obj(const std::string& name, eng::GameObject* parent = nullptr) {
    eng::GameObject& go = engine->CreateGameObject(name, parent ? &parent->transform() : nullptr);
    made[name] = &go;
    return go;
  }
  eng::GameObject* Made(const std::string& name) {
    auto it = made.find(name);
    return it == made.end() ? nullptr : it->second;
  }
  eng::Text& Label(const std::string& name, eng::GameObject* parent = nullptr,
                   const std::string& text = "") {
    eng::Text& t = Obj(name, parent).AddComponent<eng::Text>();
    t.text = text;
    return t;
  }
  eng::AudioSource& Source(const std::string& name, const std::string& clip = "click") {
    eng::AudioSource& s = Obj(name).AddComponent<eng::AudioSource>();
    s.clip = clip;
    s.playOnAwake = false;
    return s;
  }

  std::map<std::string, eng::GameObject*> made;
};

}  // namespace menutest
