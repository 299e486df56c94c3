#include "app/GameApp.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/Registration.h"
#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Reflect.h"
#include "engine/data/SceneFiles.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "game/core/SaveNotice.h"
#include "game/core/Scenes.h"
#include "game/menus/DailyCalendar.h"
#include "game/replay/DailyChallengeCard.h"
#include "game/replay/Ghost.h"
#include "game/replay/Records.h"
#include "game/replay/ResultTimes.h"
#include "game/services/Services.h"

namespace app {

std::string FirstScene() {
  // content/startup.json names the first scene; the consent scene hands over to the rest.
  std::string text;
  eng::ReadContentFile(eng::ContentPath("startup.json"), text);
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_object() && j.contains("firstScene") && j["firstScene"].is_string())
    return j["firstScene"].get<std::string>();
  return "Consent";
}

void CleanLeftovers(const Options& options) {
  eng::RemoveStaleScratchFolders();
  const std::filesystem::path root = eng::DataFolder::Resolve(options.dataDir);
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return;
  game::RecordStore::RemoveLeftovers(root);
  // The cache's unfinished entries: "<entry>.tmp-*" of its writers and the ghost's ".part"
  // tracks of a check that did not end.
  eng::RemoveUnfinishedFiles(root / "cache");
}

GameApp::GameApp(const Options& options, std::unique_ptr<eng::Clock> clock) : options_(options) {
  if (!eng::LayerMask::Load(eng::ContentPath("layers.json")))
    eng::Log::Warning("Using the built-in layer names");
  if (options_.seed) eng::Random::InitState(*options_.seed);
  if (!options_.dataDir.empty()) eng::DataFolder::SetOverride(options_.dataDir);
  eng::Prefs::SetCurrent(eng::Prefs::InFolder(eng::DataFolder::Current()));
  if (options_.ghost) eng::Prefs::Current().SetInt(game::kGhostPref, *options_.ghost ? 1 : 0);
  eng::RegisterDataBuiltins();
  RegisterAllTypes();
  // The daily reward calendar counts dates from this clock; headless runs stay repeatable.
  if (!options_.date.empty()) {
    // main() refuses a date that is not one before anything starts.
    if (const auto day = game::ParseDate(options_.date)) game::DailyClock::Set(day);
  } else if (options_.headless) {
    game::DailyClock::Set(game::ParseDate("2026-01-01"));
  }

  eng::EngineOptions eo;
  eo.clock = clock               ? std::move(clock)
             : options_.headless ? eng::MakeManualClock(0.02)
                                 : eng::MakeRealClock();
  eo.scenes = std::make_unique<eng::data::FileSceneSource>();
  engine_ = std::make_unique<eng::Engine>(std::move(eo));
  // Every level starts on a fresh clock, however long the menus ran before: a run through the
  // menus then repeats in the fresh game that checks its replay, from the same start.
  engine_->RestartClockOnLoad(std::string(game::SceneName(game::Scenes::MyGamePlay)));
  engine_->System<eng::InputSystem>();
  engine_->System<eng::UISystem>();
  // A game played through its menus records its level runs for the records.
  engine_->System<game::ResultTimesSystem>().recordRuns =
      options_.play.empty() && options_.replay.empty() && options_.bot.empty() &&
      options_.tolerance.empty() && !options_.checkLevels;
  // The ghost rides along in played levels, not in runs that check or search.
  auto& ghosts = engine_->System<game::GhostSystem>();
  ghosts.show = options_.replay.empty() && options_.bot.empty() && options_.tolerance.empty() &&
                !options_.checkLevels;
  ghosts.makeTracks = ghosts.show && !options_.headless;
  // Like the ghost's tracks, a day's level is made in the background only for a player at a
  // window; headless and scripted runs use the days already kept.
  game::DailyChallengeCard::SetBackgroundMaking(!options_.headless);
  onClick = [this](const std::string& path) {
    engine_->System<game::ResultTimesSystem>().NoteClick(path);
  };
  // Keyboard and gamepad reach the menus' buttons; a phone's back key is left to the screens.
  engine_->System<eng::FocusSystem>().SetBackKeyEnabled(!eng::Application::isMobilePlatform());
  // Ads, analytics and push are process-wide; headless ads finish on their own. The desktop
  // has no ad network: no provider unless the simulator is asked for.
  game::ServiceOptions so;
  so.dataFolder = eng::DataFolder::Current().root();
  so.simulateAds = options_.simulateAds;
  so.ads.autoComplete = options_.headless;
  so.headless = options_.headless;
  game::InstallServices(*engine_, so);
  game::AttachSaveNotice(*engine_);
}

GameApp::~GameApp() {
  // The last scene goes first (its components unsubscribe), then the services deliver what
  // they hold: every way out of the program passes here.
  engine_.reset();
  game::ShutdownServices();
}

bool GameApp::Start() {
  // A level run has its scene loaded already.
  if (!engine_->activeSceneName().empty()) return true;
  const std::string first = options_.scene.empty() ? FirstScene() : options_.scene;
  if (!engine_->LoadSceneNow(first)) {
    std::fprintf(stderr, "skystunt: cannot start scene '%s' (see the error above)\n",
                 first.c_str());
    return false;
  }
  return true;
}

void GameApp::RunFrames(int frames) {
  for (int i = 0; i < frames && !QuitRequested(); ++i) engine_->Frame();
}

void GameApp::RunFor(double seconds) {
  const double end = engine_->secondsRun() + seconds - 1e-9;
  while (engine_->secondsRun() < end && !QuitRequested()) engine_->Frame();
}

std::string GameApp::AwaitRecordCheck() {
  const auto& records = engine_->System<game::ResultTimesSystem>();
  // The check is a second run of the program; a minute is many times what one level takes.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (records.Checking() && !QuitRequested()) {
    if (std::chrono::steady_clock::now() > until) return "the record check has not ended in 60 s";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine_->Frame();
  }
  return "";
}

std::string GameApp::Click(const std::string& path) {
  eng::GameObject* go = engine_->FindByPath(path);
  if (!go) return "no object at that path in scene '" + engine_->activeSceneName() + "'";
  if (!go->activeInHierarchy()) return "the object is inactive";
  if (onClick) onClick(path);
  return engine_->System<eng::UISystem>().Click(*go);
}

std::string GameApp::ClickText(const std::string& text) {
  // Topmost first: overlay canvases from the highest, and within one the last drawn.
  eng::UISystem& ui = engine_->System<eng::UISystem>();
  const auto canvases = ui.SortedCanvases();
  std::string found;  // a matching button that could not be pressed, for the message
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    std::vector<eng::GameObject*> order;
    (*it)->ForEachInDrawOrder([&](eng::GameObject& go, int) { order.push_back(&go); });
    for (auto g = order.rbegin(); g != order.rend(); ++g) {
      eng::Button* b = (*g)->GetComponent<eng::Button>();
      if (!b) continue;
      const eng::Text* label = (*g)->GetComponentInChildren<eng::Text>();
      if (!label || label->text != text) continue;
      if (!b->IsInteractable()) {
        found = "'" + (*g)->path() + "' is not interactable";
        continue;
      }
      if (onClick) onClick((*g)->path());
      return ui.Click(**g);
    }
  }
  if (!found.empty()) return found;
  return "no active button labelled \"" + text + "\" in scene '" + engine_->activeSceneName() + "'";
}

void GameApp::Key(const std::string& key, bool down) {
  engine_->System<eng::InputSystem>().SetKey(key, down);
}

void GameApp::Type(const std::string& text) {
  engine_->System<eng::InputSystem>().FeedText(text);
}

void GameApp::Axis(const std::string& name, float value) {
  engine_->System<eng::InputSystem>().SetAxis(name, value);
}

void GameApp::Pointer(bool down, float x, float y) {
  // Scripts give y down from the top, like screenshots; the engine counts y up.
  const float h = engine_->System<eng::UISystem>().screenSize().y;
  engine_->System<eng::InputSystem>().SetPointer(x, h - y, down);
}

std::string GameApp::ActiveScene() {
  return engine_->activeSceneName();
}

std::string GameApp::Screenshot(const std::string& path) {
  std::string why;
  if (eng::WriteScreenshot(engine_->System<eng::RenderSystem>(), path, &why)) return "";
  return why;
}

bool GameApp::QuitRequested() {
  return eng::Application::quitRequested();
}

std::string GameApp::Where(const std::string& path) {
  eng::GameObject* go = engine_->FindByPath(path);
  if (!go) return "";
  const eng::Vec3 p = go->transform().position();
  char buf[160];
  std::snprintf(buf, sizeof buf, " at (%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return path + buf;
}

std::string GameApp::Dump() {
  std::ostringstream out;
  out << "scene " << engine_->activeSceneName() << "\n";
  engine_->ForEachObject(
      [&](eng::GameObject& go) {
        out << go.path() << (go.activeInHierarchy() ? "" : " (inactive)");
        if (auto* b = go.GetComponent<eng::Selectable>())
          out << (b->IsInteractable() ? " [button]" : " [button, not interactable]");
        if (auto* t = go.GetComponent<eng::Text>()) out << " text=\"" << t->text << "\"";
        out << "\n";
      },
      true);
  return out.str();
}

}  // namespace app
