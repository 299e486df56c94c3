#pragma once
// A gameplay scene built in code: every level of every mode, two vehicles, the driving
// display and the panels, with recording ad and analytics services, a scratch data folder
// and the manual clock. Levels are plain objects (no file), so the controller keeps and
// destroys them as configured.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/gameplay/GSF_GameController.h"
#include "game/gameplay/RegisterGameplayTypes.h"
#include "game/services/AdService.h"
#include "game/services/AnalyticsService.h"
#include "tests/game/core/CoreTest.h"
#include "tests/game/core/FakeScenes.h"

namespace gametest {

// Shows nothing and never calls a listener by itself; a test plays the ad network's part through
// SetReady and Complete.
class RecordingAds : public game::AdService {
 public:
  struct Shown {
    game::AdKind kind;
    int id;
  };
  // Both kinds share one list, so the order between interstitials and rewarded videos can be
  // checked too.
  std::vector<Shown> shown;
  // Counts requests to show, not visible banners: hiding one does not lower it. The id below stays
  // -1 until the first request.
  int banners = 0;
  int bannerId = -1;
  bool ready = false;
  std::map<int, ReadyListener> readyListeners;
  std::map<int, CompletedListener> completedListeners;
  // One counter serves both maps, so an id is used in only one of them and RemoveListener can
  // erase from both. If a ready listener gets 1 and a completed listener 2, removing 2 leaves the
  // first untouched.
  int nextId = 1;

  void Initialize(bool) override {}
  void ShowInterstitial(int id) override { shown.push_back({game::AdKind::Interstitial, id}); }
  void ShowRewardedVideo(int id) override { shown.push_back({game::AdKind::RewardedVideo, id}); }
  game::BannerHandle CreateBanner() override { return 1; }
  void ShowBanner(int id, game::BannerHandle) override {
    ++banners;
    bannerId = id;
  }
  void HideBanner(game::BannerHandle) override {}
  bool IsRewardedVideoReady() const override { return ready; }
  int AddReadyListener(ReadyListener l) override {
    readyListeners[nextId] = std::move(l);
    return nextId++;
  }
  int AddCompletedListener(CompletedListener l) override {
    completedListeners[nextId] = std::move(l);
    return nextId++;
  }
  void RemoveListener(int id) override {
    readyListeners.erase(id);
    completedListeners.erase(id);
  }
  void SetReady(bool r) {
    ready = r;
    // Loops over a copy because a listener may add or remove listeners while it runs, which could
    // invalidate the iterator of the real map. One removed during the round is still called in it;
    // one added waits for the next.
    auto copy = readyListeners;
    for (auto& [id, l] : copy) l(r);
  }
  // Passes its arguments on without comparing them with the ads asked for, so a test can also
  // report an id that was never requested.
  void Complete(game::AdKind kind, int id, bool watched) {
    auto copy = completedListeners;
    for (auto& [i, l] : copy) l(kind, id, watched);
  }
  int Interstitials() const {
    int n = 0;
    // The comparison adds 1 for an interstitial and 0 for a rewarded video.
    for (auto& s : shown) n += s.kind == game::AdKind::Interstitial;
    return n;
  }
};

class RecordingAnalytics : public game::AnalyticsService {
 public:
  std::vector<std::pair<std::string, std::string>> events;  // name, value
  void CheckAndFixDependenciesAsync(std::function<void(game::DependencyStatus)> done) override {
    // Answers before returning, so the caller's continuation runs at once and no frame has to
    // pass.
    done(game::DependencyStatus::Available);
  }
  void SetAnalyticsCollectionEnabled(bool) override {}
  void SetUserProperty(std::string_view, std::string_view) override {}
  void LogEvent(std::string_view name, std::string_view, std::string_view value) override {
    // Copies the text, since the views need not outlive the call. The parameter name is dropped,
    // and events are kept even when collection is switched off.
    events.emplace_back(std::string(name), std::string(value));
  }
  bool Has(const std::string& name, const std::string& value) const {
    for (auto& e : events)
      if (e.first == name && e.second == value) return true;
    return false;
  }
};

// A level entry's settings as a test writes them, and whether the level has a finish.
struct LevelSetup : game::LevelRecord {
  bool finish = true;
};

class GameplayTest : public CoreTest {
 protected:
  // Levels per mode, as the scene lists them (island, desert, mountain, impossible).
  std::vector<int> levelsPerMode{10, 10, 10, 10};

  // Views into the installed services, valid until another instance replaces them.
  RecordingAds* ads = nullptr;
  RecordingAnalytics* analytics = nullptr;

  eng::GameObject* controllerObject = nullptr;
  game::GSF_GameController* gc = nullptr;
  // Scene objects by role.
  std::vector<eng::GameObject*> modeContainers;
  // Indexed [mode][level] from zero, while the level names count from one: levelObjects[2][0] is
  // "Level1" under "Mode2".
  std::vector<std::vector<eng::GameObject*>> levelObjects;
  std::vector<eng::GameObject*> players;
  std::vector<eng::GameObject*> controls;
  eng::GameObject* timeFrame = nullptr;
  eng::AudioSource* bgMusic = nullptr;
  eng::AudioSource* winSFX = nullptr;
  eng::AudioSource* loseSFX = nullptr;
  eng::AudioSource* cheerSFX = nullptr;
  eng::AudioSource* countSFX = nullptr;
  eng::AudioSource* carSound = nullptr;

  void SetUp() override {
    CoreTest::SetUp();
    game::RegisterGameplayTypes();
    // The GameManager outlives each test, so a fresh one keeps the previous test's mode, level and
    // vehicle from leaking in.
    game::GameManager::Instance() = game::GameManager();
    game::GameManager::Instance().Initialized = true;  // as if the menus came first
    eng::Application::SetFocus(true);

    auto a = std::make_unique<RecordingAds>();
    // Taken before the move, which leaves the unique_ptr empty.
    ads = a.get();
    game::AdService::SetInstance(std::move(a));
    auto an = std::make_unique<RecordingAnalytics>();
    analytics = an.get();
    game::AnalyticsService::SetInstance(std::move(an));

    eng::EngineOptions options;
    options.scenes = std::make_unique<FakeScenes>(
        std::map<std::string, int>{{"MyGamePlay", 4}, {"MyMainMenu", 4}});
    engine = std::make_unique<eng::Engine>(std::move(options));
    ASSERT_TRUE(engine->LoadSceneNow("MyGamePlay"));
  }

  void TearDown() override {
    // Undoes a time scale the test left behind, such as that of a paused game. The check covers a
    // SetUp that stopped before creating the engine.
    if (engine) eng::Time::SetTimeScale(1);
    CoreTest::TearDown();
    // Focus is application-wide, so a test that took it away must not pass that on.
    eng::Application::SetFocus(true);
  }

  eng::Text* Label(const std::string& name, eng::Transform* parent = nullptr) {
    eng::GameObject& o = engine->CreateGameObject(name, parent);
    return &o.AddComponent<eng::Text>();
  }
  eng::GameObject* Panel(const std::string& name) {
    eng::GameObject& o = engine->CreateGameObject(name);
    // Starts hidden, so a panel seen later was opened by the game.
    o.SetActive(false);
    return &o;
  }
  eng::AudioSource* Sound(const std::string& name) {
    eng::GameObject& o = engine->CreateGameObject(name);
    auto& s = o.AddComponent<eng::AudioSource>();
    s.clip = name;
    // With no automatic start, a playing source proves that the game started it. The clip carries
    // the object's name.
    s.playOnAwake = false;
    return &s;
  }

  // Spawn of level j of mode m: z = 10 * j, finish 100 units ahead.
  static eng::Vec3 SpawnOf(int m, int j) { return {0, float(m), 10.0f * float(j)}; }

  // Builds the scene; `level` (optional) configures every level.
  void Build(const LevelSetup& level = {},
             const std::map<std::pair<int, int>, LevelSetup>& special = {}) {
    auto& c = engine->CreateGameObject("GameController");
    controllerObject = &c;
    c.SetActive(false);  // configured first, started on the next frame
    gc = &c.AddComponent<game::GSF_GameController>();
    auto& ui = gc->gameplay_UI;
    ui.pausePanel = Panel("PausePanel");
    ui.levelCompletePanel = Panel("LevelComplete");
    ui.gameCompletePanel = Panel("GameComplete");
    ui.levelFailPanel = Panel("LevelFailed");
    ui.loadingPanel = Panel("Loading");
    ui.instructionPanel = Panel("Instruction");
    ui.pauseBtn = &engine->CreateGameObject("PauseBtn");
    ui.airTimeCanvas = &engine->CreateGameObject("AirTime");
    auto& bar = engine->CreateGameObject("DistanceBar");
    ui.distanceBar = &bar.AddComponent<eng::Slider>();
    ui.gameLevel = Label("GameLevel");
    timeFrame = &engine->CreateGameObject("TimeFrame");
    ui.levelTime = Label("LevelTime", &timeFrame->transform());
    ui.totalCoins = Label("TotalCoins");
    ui.startInstruction = Label("StartInstruction", &ui.instructionPanel->transform());
    ui.loadProgressText = Label("LoadProgress");
    ui.levelCompleteRewardCoins = Label("LCReward");
    ui.gameCompleterewardCoins = Label("GCReward");
    ui.levelCompleteTotalCoins = Label("LCTotal");
    ui.levelFailedTotalCoins = Label("LFTotal");
    ui.gameCompleteTotalCoins = Label("GCTotal");
    ui.levelCompleteAirTime = Label("LCAir");
    ui.gameCompleteAirTime = Label("GCAir");
    ui.levelFailedRewardCoins = Label("LFReward");
    ui.livesLeft = Label("Lives");
    ui.levelFailedReason = Label("LFReason");
    ui.gameCompleteUnlocked = Label("GCUnlocked");
    auto& fill = engine->CreateGameObject("LoadFill");
    ui.loadingBarFill = &fill.AddComponent<eng::Image>();

    auto& s = gc->soundProps;
    s.bgMusic = bgMusic = Sound("bgMusic");
    s.defaultBtnSFX = Sound("defaultBtn");
    s.winSFX = winSFX = Sound("win");
    s.loseSFX = loseSFX = Sound("lose");
    s.gameCompleteSFX = Sound("gameComplete");
    s.countDownSFX = countSFX = Sound("countDown");
    s.cheerUpSFX = cheerSFX = Sound("cheer");

    modeContainers.clear();
    levelObjects.assign(levelsPerMode.size(), {});
    gc->modeProps.resize(levelsPerMode.size());
    for (int m = 0; m < int(levelsPerMode.size()); ++m) {
      auto& container = engine->CreateGameObject("Mode" + std::to_string(m));
      container.SetActive(false);
      modeContainers.push_back(&container);
      for (int j = 0; j < levelsPerMode[m]; ++j) {
        auto& lvl =
            engine->CreateGameObject("Level" + std::to_string(j + 1), &container.transform());
        lvl.SetActive(false);
        levelObjects[m].push_back(&lvl);
        auto& spawn = engine->CreateGameObject("Spawn", &lvl.transform());
        spawn.transform().SetPosition(SpawnOf(m, j));
        spawn.transform().SetEulerAngles({0, 0, 0});
        const auto it = special.find({m, j});
        const LevelSetup& setup = it != special.end() ? it->second : level;
        game::Gameplay_Level_Props p;
        p.gameLevel = &lvl;
        p.spawnPoint = &spawn;
        if (setup.finish) {
          auto& finish = engine->CreateGameObject("Finish", &lvl.transform());
          finish.transform().SetPosition(SpawnOf(m, j) + eng::Vec3(0, 0, 100));
          p.finishPoint = &finish;
        }
        p.record = setup;
        gc->modeProps[m].gameplay_Level_Props.push_back(p);
      }
    }

    players.clear();
    controls.clear();
    for (int i = 0; i < 2; ++i) {
      auto& car = engine->CreateGameObject("Car" + std::to_string(i + 1));
      car.SetTag("Player");
      car.SetActive(false);
      auto& rb = car.AddComponent<eng::Rigidbody>();
      rb.SetUseGravity(false);
      rb.SetAngularDrag(0);
      rb.SetMass(1000);
      auto& hum = car.AddComponent<eng::AudioSource>();
      hum.clip = "engine_hum";
      hum.playOnAwake = false;
      if (i == 0) carSound = &hum;
      auto& ctl = engine->CreateGameObject("Controls" + std::to_string(i + 1));
      ctl.SetActive(false);
      players.push_back(&car);
      controls.push_back(&ctl);
      game::Gameplay_PlayerProps pp;
      pp.player = &car;
      pp.playerControls = &ctl;
      gc->playerProps.push_back(pp);
    }
    gc->GameWinDelay = 2;
  }

  // Chooses and starts: the controller's first frame runs the start sequence.
  void Play(int mode, int level, int player = 0) {
    // The choice has to be stored before the controller is activated, because the start sequence
    // runs within the frame below.
    auto& gm = game::GameManager::Instance();
    gm.currentMode = mode;
    gm.selectedLevel = level;
    gm.selectedPlayer = player;
    controllerObject->SetActive(true);
    engine->Frame();
  }

  void Seconds(double s) { engine->RunFor(s); }
  int Coins() const { return game::SaveData::Instance().Coins; }
  std::string Text(const eng::Ref<eng::Text>& t) const { return t ? t->text : "<none>"; }
  // Looks at the whole parent chain: an active object under a hidden parent does not count as
  // shown.
  bool Shown(const eng::Ref<eng::GameObject>& o) const { return o && o->activeInHierarchy(); }
  // Compares addresses and never dereferences `o`, so it can be asked about an object that has
  // been destroyed.
  bool Alive(eng::GameObject* o) const {
    bool found = false;
    engine->ForEachObject([&](eng::GameObject& g) { found = found || &g == o; }, true);
    return found;
  }
  // Reads the disk afresh on each call, so it shows what was really saved, not the profile in
  // memory. Parsing throws if the file is missing or empty; call it only after a save.
  nlohmann::json SaveFile() const {
    std::ifstream in(dir / "SavedGame.json");
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str());
  }
};

}  // namespace gametest
