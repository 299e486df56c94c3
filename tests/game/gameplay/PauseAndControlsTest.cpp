// Pause, resume, retry, next and menu through the loading screen; respawn and tilt; the
// keyboard and the window's focus.
#include "engine/input/Input.h"
#include "game/track/TriggerManager.h"
#include "tests/game/gameplay/GameplayFixture.h"

namespace gametest {
namespace {

using game::GameManager;

TEST_F(GameplayTest, PauseFreezesAsksForAnInterstitialAndResumeUndoesIt) {
  Build();
  Play(0, 6);
  gc->PauseGame();
  EXPECT_TRUE(gc->timerPaused);
  EXPECT_EQ(eng::Time::timeScale(), 0);
  EXPECT_TRUE(eng::AudioListener::paused());
  EXPECT_TRUE(Shown(gc->gameplay_UI.pausePanel));
  ASSERT_EQ(ads->Interstitials(), 1);
  EXPECT_TRUE(eng::Log::Contains("Game Play - Level : 7"));
  gc->PauseGame();  // a second pause (button and key together) changes nothing
  EXPECT_TRUE(gc->timerPaused);
  EXPECT_EQ(ads->Interstitials(), 1);
  gc->ResumeGame();
  EXPECT_FALSE(gc->timerPaused);
  EXPECT_EQ(eng::Time::timeScale(), 1);
  EXPECT_FALSE(eng::AudioListener::paused());
  EXPECT_FALSE(Shown(gc->gameplay_UI.pausePanel));
  // A second resume must be as harmless as the second pause: the state stays, and no further
  // advertisement is requested.
  gc->ResumeGame();
  EXPECT_FALSE(gc->timerPaused);
  EXPECT_EQ(ads->Interstitials(), 1);
}

struct NavCase {
  const char* what;
  int level;  // zero-based level played
  void (*press)(game::GSF_GameController&);
  const char* event;
  const char* scene;
  int selectedAfter;
};

TEST_F(GameplayTest, NavigationGoesThroughTheLoadingScreen) {
  using GC = game::GSF_GameController;
  const NavCase cases[] = {
      {"retry", 3, [](GC& gc) { gc.RetryLevel(); }, "gameplay_to_replay_level", "MyGamePlay", 3},
      {"next from level 4", 3, [](GC& gc) { gc.NextLevel(); }, "gameplay_to_next_level",
       "MyGamePlay", 4},
      {"next from the last level: the next mode's first", 9, [](GC& gc) { gc.NextLevel(); },
       "gameplay_to_next_level", "MyGamePlay", 0},
      {"menu", 3, [](GC& gc) { gc.MainMenu(); }, "gameplay_to_main_menu", "MyMainMenu", 3},
  };
  for (const NavCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Build();
    Play(0, c.level);
    gc->PauseGame();
    c.press(*gc);
    EXPECT_TRUE(analytics->Has(c.event, "completed"));
    EXPECT_EQ(GameManager::Instance().selectedLevel, c.selectedAfter);
    EXPECT_FALSE(Shown(gc->gameplay_UI.pausePanel));
    EXPECT_TRUE(Shown(gc->gameplay_UI.loadingPanel));
    c.press(*gc);  // a second press while loading starts nothing more
    EXPECT_EQ(GameManager::Instance().selectedLevel, c.selectedAfter);
    Seconds(0.9);  // the lead-in counts real time, while the game is frozen
    EXPECT_EQ(engine->FindByPath("GameController"), controllerObject);
    Seconds(1.0);
    EXPECT_EQ(engine->activeSceneName(), c.scene);
    EXPECT_EQ(engine->FindByPath("GameController"), nullptr);  // the scene was replaced
    TearDown();
  }
}

TEST_F(GameplayTest, RespawnGoesToTheLastCheckpointStoppedAndActive) {
  LevelSetup setup;
  // With two chances the first death is followed by a respawn and not by the failure panel.
  setup.survivalChances = 2;
  Build(setup);
  Play(0, 0);
  eng::GameObject* car = players[0];
  eng::Rigidbody* rb = car->GetComponent<eng::Rigidbody>();
  const eng::Vec3 checkpoint{0, 4, 60};
  gc->resetPosition = checkpoint;  // as a checkpoint volume writes it
  gc->resetRotation = eng::EulerToQuat({10, 0, 0});
  car->transform().SetPosition({0, 1000, 0});  // parked after a blast
  rb->SetVelocity({0, -5, 3});
  car->SetActive(false);
  gc->CheckLevelStatus(3.0f);
  eng::Time::SetTimeScale(0);  // a pause during the wait does not hold the respawn
  // The wait is 3 s of real time: nothing may have happened after 2.9 s, and the car must be back
  // after 3.1 s, even though the time scale is 0.
  Seconds(2.9);
  EXPECT_FALSE(car->activeSelf());
  Seconds(0.2);
  eng::Time::SetTimeScale(1);
  EXPECT_TRUE(car->activeSelf());
  EXPECT_NEAR(glm::distance(car->transform().position(), checkpoint), 0, 1e-3);
  // Time is still frozen when the car comes back and no frame runs after it is released, so
  // gravity has had no chance to add speed. What is measured is the stop made by the respawn
  // itself.
  EXPECT_NEAR(glm::length(rb->velocity()), 0, 1e-3);
  EXPECT_EQ(gc->deathCount, 1);
}

TEST_F(GameplayTest, RespawnRearmsEveryZone) {
  LevelSetup setup;
  setup.survivalChances = 1;
  Build(setup);
  // Two blast zones whose pieces were blown away, one of them inside the kept level.
  std::vector<eng::GameObject*> pieces;
  for (eng::Transform* parent :
       {&levelObjects[0][0]->transform(), static_cast<eng::Transform*>(nullptr)}) {
    auto& zone = engine->CreateGameObject("Zone", parent);
    zone.AddComponent<game::TriggerManager>().patchType = game::PatchType::Blast;
    auto& group = engine->CreateGameObject("Pieces", &zone.transform());
    pieces.push_back(&engine->CreateGameObject("Piece", &group.transform()));
  }
  Play(0, 0);
  for (eng::GameObject* p : pieces) p->SetActive(false);
  gc->CheckLevelStatus(0.5f);
  Seconds(0.6);
  for (eng::GameObject* p : pieces) EXPECT_TRUE(p->activeSelf());
}

TEST_F(GameplayTest, TiltPushesAboutWorldXWhileHeld) {
  Build();
  Play(0, 0);
  eng::Rigidbody* rb = players[0]->GetComponent<eng::Rigidbody>();
  const struct {
    const char* what;
    void (*press)(game::GSF_GameController&);
    // Holding the button for 1 s brings the spin from rest to 4 rad/s, an acceleration of 4 rad/s
    // per second, with the sign giving the direction.
    float expected;  // rad/s about +X after 1 s
  } rows[] = {
      {"clockwise", [](game::GSF_GameController& g) { g.RotateClockwise(); }, 4.0f},
      {"anticlockwise", [](game::GSF_GameController& g) { g.RotateAntiClockwise(); }, -4.0f},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Each row starts from rest; otherwise the spin from the row before would cancel this one.
    rb->SetAngularVelocity({0, 0, 0});
    r.press(*gc);
    Seconds(1.0);
    gc->OnPointerUp();
    EXPECT_NEAR(rb->angularVelocity().x, r.expected, 0.05f);
    EXPECT_NEAR(rb->angularVelocity().y, 0, 1e-3);
    // Release ends the push but does not brake, so the spin reached so far has to remain.
    Seconds(0.5);  // released: no more change
    EXPECT_NEAR(rb->angularVelocity().x, r.expected, 0.05f);
  }
  // Switching while held reverses at once.
  rb->SetAngularVelocity({0, 0, 0});
  gc->RotateClockwise();
  Seconds(0.5);
  gc->RotateAntiClockwise();
  // Half a second each way gives +2 and then -2 rad/s, which add up to 0.
  Seconds(0.5);
  gc->OnPointerUp();
  EXPECT_NEAR(rb->angularVelocity().x, 0, 0.05f);
  // Release leaves the last direction in place; only pointerDown tells whether the car is being
  // pushed.
  EXPECT_EQ(gc->positionMultiplier, -1);
  EXPECT_FALSE(gc->pointerDown);
}

TEST_F(GameplayTest, KeysTiltAndPauseAndResume) {
  Build();
  Play(0, 0);
  eng::InputSystem* in = eng::Input::system();
  in->SetKey("e", true);
  engine->Frame();
  EXPECT_TRUE(gc->pointerDown);
  EXPECT_EQ(gc->positionMultiplier, 1);
  // The key pressed last decides the direction while both are held, and letting go of it falls
  // back to the one still down.
  in->SetKey("q", true);
  engine->Frame();
  EXPECT_EQ(gc->positionMultiplier, -1);
  in->SetKey("q", false);
  engine->Frame();
  EXPECT_TRUE(gc->pointerDown);  // e still held
  EXPECT_EQ(gc->positionMultiplier, 1);
  in->SetKey("e", false);
  engine->Frame();
  EXPECT_FALSE(gc->pointerDown);

  // Each press gets one frame with the key down and one with it up, so the second press counts as
  // a new one and not as a key still held.
  in->SetKey("escape", true);
  engine->Frame();
  in->SetKey("escape", false);
  engine->Frame();
  EXPECT_TRUE(Shown(gc->gameplay_UI.pausePanel));
  in->SetKey("escape", true);
  engine->Frame();
  in->SetKey("escape", false);
  engine->Frame();
  EXPECT_FALSE(Shown(gc->gameplay_UI.pausePanel));
  EXPECT_EQ(eng::Time::timeScale(), 1);
}

TEST_F(GameplayTest, EnterTakesThePanelsMainButton) {
  LevelSetup setup;
  setup.showInstruction = true;
  setup.levelInstruction = "Go";
  Build(setup);
  Play(0, 3);
  eng::InputSystem* in = eng::Input::system();
  // Presses and releases the key over two frames, so each call is one separate press.
  auto enter = [&] {
    in->SetKey("return", true);
    engine->Frame();
    in->SetKey("return", false);
    engine->Frame();
  };
  enter();  // instruction: play
  EXPECT_FALSE(Shown(gc->gameplay_UI.instructionPanel));
  EXPECT_EQ(eng::Time::timeScale(), 1);
  // With no panel up the key has no button to take, so driving must go on undisturbed.
  enter();  // driving: nothing
  EXPECT_FALSE(Shown(gc->gameplay_UI.loadingPanel));
  gc->PauseGame();
  enter();  // pause menu: resume
  EXPECT_FALSE(Shown(gc->gameplay_UI.pausePanel));
  gc->LevelComplete();
  Seconds(2.05);
  // The finished level has index 3, so its panel's main button selects 4 and opens the loading
  // screen.
  enter();  // success: next level
  EXPECT_TRUE(Shown(gc->gameplay_UI.loadingPanel));
  EXPECT_EQ(GameManager::Instance().selectedLevel, 4);
}

TEST_F(GameplayTest, LosingFocusWhileDrivingPausesUntilResumed) {
  Build();
  Play(0, 0);
  eng::Application::SetFocus(false);
  engine->Frame();
  EXPECT_TRUE(Shown(gc->gameplay_UI.pausePanel));
  EXPECT_EQ(eng::Time::timeScale(), 0);
  eng::Application::SetFocus(true);
  // A full second with the focus back shows that the level does not resume by itself later on.
  Seconds(1);
  EXPECT_TRUE(Shown(gc->gameplay_UI.pausePanel));  // stays paused for the player
  gc->ResumeGame();
  EXPECT_EQ(eng::Time::timeScale(), 1);
  // Not while a result panel is up.
  gc->LevelComplete();
  Seconds(2.05);
  eng::Application::SetFocus(false);
  engine->Frame();
  // The result panel already holds the game, and a pause menu on top of it would offer to resume a
  // level that is over.
  EXPECT_FALSE(Shown(gc->gameplay_UI.pausePanel));
}

TEST_F(GameplayTest, RetryAfterFailureStartsFreshAndKeepsTheCoins) {
  LevelSetup setup;
  setup.loseReward = 15;
  Build(setup);
  Play(0, 2);
  gc->CheckLevelStatus(0.5f);
  Seconds(0.6);
  gc->RetryLevel();
  // The wait covers the loading screen and the new scene's first frames, which run with the time
  // scale the failure had set to 0 at the start.
  Seconds(2.5);
  EXPECT_EQ(engine->activeSceneName(), "MyGamePlay");
  EXPECT_EQ(GameManager::Instance().selectedLevel, 2);
  // The lose reward is paid once, and the retry neither takes it back nor pays it again, in memory
  // or in the file.
  EXPECT_EQ(Coins(), 15);
  EXPECT_EQ(SaveFile()["Coins"], 15);
}

}  // namespace
}  // namespace gametest
