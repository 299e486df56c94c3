// Rewarded offers (which offer pays, once per watched video, gameplay and elsewhere) and the
// tutorial's message sequence.
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/gameplay/GSF_OfferWall.h"
#include "game/gameplay/GameTutorial.h"
#include "game/services/WatchCard.h"
#include "tests/game/gameplay/GameplayFixture.h"

namespace gametest {
namespace {

using game::AdKind;
using game::GSF_OfferWall;
using game::RewardType;

class OfferTest : public GameplayTest {
 protected:
  GSF_OfferWall* wall = nullptr;
  std::vector<eng::Button*> buttons;
  std::vector<eng::Animator*> anims;

  void MakeWall(std::vector<RewardType> types) {
    auto& o = engine->CreateGameObject("OfferWall");
    o.SetActive(false);
    wall = &o.AddComponent<GSF_OfferWall>();
    for (RewardType t : types) {
      auto& b = engine->CreateGameObject("Offer", &o.transform());
      eng::Button& button = b.AddComponent<eng::Button>();
      auto& art = engine->CreateGameObject("Art", &b.transform());
      eng::Animator& anim = art.AddComponent<eng::Animator>();
      anim.states.resize(2);
      anim.states[0].name = "Idle";
      anim.states[1].name = "NoVideoAnim";
      buttons.push_back(&button);
      anims.push_back(&anim);
      wall->videosProperties.push_back({t, nullptr, &button});
    }
    o.SetActive(true);
    engine->Frame();
  }
  void Click(int i) { buttons[i]->Press(); }
};

TEST_F(OfferTest, TheOfferPressedLastIsTheOneGranted) {
  LevelSetup setup;
  setup.winReward = 100;
  Build(setup);
  Play(0, 0);
  MakeWall({RewardType::coinsBoost, RewardType::revivePlayer, RewardType::skipLevel});
  gc->LevelComplete();
  Seconds(2.05);
  ASSERT_EQ(Coins(), 100);
  ads->SetReady(true);
  Click(2);
  EXPECT_FALSE(wall->isVideo);
  ASSERT_EQ(ads->shown.back().kind, AdKind::RewardedVideo);
  EXPECT_EQ(ads->shown.back().id, 5);
  Click(0);  // no video ready any more: the missing-video animation
  EXPECT_EQ(anims[0]->currentStateName(), "NoVideoAnim");
  EXPECT_EQ(wall->rewardIndex, 0);
  ads->Complete(AdKind::RewardedVideo, 5, true);
  EXPECT_EQ(Coins(), 200);
  EXPECT_EQ(Text(gc->gameplay_UI.levelCompleteRewardCoins), "200");
  EXPECT_FALSE(buttons[0]->interactable);         // spent: the level's reward doubles once
  ads->Complete(AdKind::RewardedVideo, 5, true);  // not asked for again: nothing
  EXPECT_EQ(Coins(), 200);
}

TEST_F(OfferTest, AVideoClosedEarlyOrAnInterstitialPaysNothing) {
  LevelSetup setup;
  setup.winReward = 100;
  Build(setup);
  Play(0, 0);
  MakeWall({RewardType::coinsBoost});
  gc->LevelComplete();
  Seconds(2.05);
  ads->SetReady(true);
  Click(0);
  // A payout needs both a rewarded video and a full viewing. The first call has the wrong kind,
  // the second was not watched to the end.
  ads->Complete(AdKind::Interstitial, 3, true);
  ads->Complete(AdKind::RewardedVideo, 5, false);
  EXPECT_EQ(Coins(), 100);
}

// The desktop has no ad provider: an offer opens the reward card, which pays when its
// countdown ends and then says what it paid; closing it early pays nothing and leaves the
// offer for another try.
TEST_F(OfferTest, WithoutAProviderTheRewardCardCountsDownPaysOnceAndSaysSo) {
  game::WatchCard& card = game::WatchCard::Instance();
  card.Reset();
  game::AdService::SetInstance(nullptr);
  ads = nullptr;
  LevelSetup setup;
  setup.winReward = 100;
  Build(setup);
  Play(0, 0);
  MakeWall({RewardType::coinsBoost});
  gc->LevelComplete();
  Seconds(2.05);
  ASSERT_EQ(Coins(), 100);
  EXPECT_TRUE(wall->isVideo);

  Click(0);
  ASSERT_EQ(card.phase(), game::WatchCard::Phase::Counting);
  card.Advance(1.0f);
  card.Close();  // changed their mind
  card.Advance(5.0f);
  EXPECT_EQ(Coins(), 100);
  EXPECT_TRUE(buttons[0]->interactable);

  Click(0);
  Click(0);  // one card at a time
  card.Advance(2.9f);
  EXPECT_EQ(Coins(), 100);
  card.Advance(0.2f);
  EXPECT_EQ(Coins(), 200);
  EXPECT_EQ(card.phase(), game::WatchCard::Phase::Paid);
  EXPECT_EQ(card.paidText(), "+100 coins");
  EXPECT_TRUE(eng::Log::Contains("Reward paid: +100 coins"));
  card.Close();
  EXPECT_EQ(card.phase(), game::WatchCard::Phase::Hidden);
  EXPECT_FALSE(buttons[0]->interactable);  // the level's reward doubles once
  card.Advance(5.0f);
  EXPECT_EQ(Coins(), 200);
}

TEST_F(OfferTest, ReviveAndSkipOnlyLog) {
  Build();
  Play(0, 0);
  MakeWall({RewardType::revivePlayer, RewardType::skipLevel});
  const int before = Coins();
  for (int i : {0, 1}) {
    // The index is set by hand and the completion called directly, so no advertisement takes part
    // in this test.
    wall->rewardIndex = i;
    wall->RewardedVideoCompleted();
  }
  EXPECT_TRUE(eng::Log::Contains("Revive Player"));
  EXPECT_TRUE(eng::Log::Contains("Skip Level"));
  EXPECT_EQ(Coins(), before);
  EXPECT_FALSE(gc->ResultDecided());
}

TEST_F(OfferTest, CoinsOutsideGameplayWithoutAMenuGrantNothing) {
  // No level is built or started here, so there is no controller whose level reward could be
  // doubled.
  MakeWall({RewardType::coinsBoost});
  wall->RewardedVideoCompleted();
  EXPECT_EQ(Coins(), 0);
}

class TutorialTest : public GameplayTest {
 protected:
  game::GameTutorial* tut = nullptr;
  eng::GameObject* panel = nullptr;
  std::vector<eng::GameObject*> msgs;
  // Builds a tutorial of n hidden messages. The object is inactive until the list is full, so the
  // tutorial starts with all its messages known.
  void Make(int n) {
    auto& o = engine->CreateGameObject("Tutorial");
    o.SetActive(false);
    tut = &o.AddComponent<game::GameTutorial>();
    panel = &engine->CreateGameObject("MsgPanel");
    panel->SetActive(false);
    tut->MsgPanel = panel;
    for (int i = 0; i < n; ++i) {
      auto& m = engine->CreateGameObject("Msg" + std::to_string(i));
      m.SetActive(false);
      msgs.push_back(&m);
      tut->Instruction.push_back(&m);
    }
    o.SetActive(true);
    engine->Frame();
  }
  // Returns the index of the visible message, or -1 if none is up. If several were up it would
  // return the highest.
  int Showing() const {
    int shown = -1;
    for (int i = 0; i < int(msgs.size()); ++i)
      if (msgs[i]->activeSelf()) shown = i;
    return shown;
  }
};

// ShowInstruction takes the number of the message wanted next, which also acknowledges the one
// before it. With message 0 up, only 1 is accepted. The panel then closes for 3 s before the next
// message appears.
TEST_F(TutorialTest, MessagesFollowTheirAcknowledgements) {
  Make(3);
  EXPECT_EQ(Showing(), 0);
  EXPECT_TRUE(panel->activeSelf());
  tut->ShowInstruction(2);  // out of order
  EXPECT_EQ(Showing(), 0);
  tut->ShowInstruction(1);
  EXPECT_EQ(Showing(), -1);
  EXPECT_FALSE(panel->activeSelf());
  // Neither call may restart the pause or skip a message: nothing shows after 2.9 s, and message 1
  // is up after 3.1 s.
  tut->ShowInstruction(1);  // repeated
  tut->ShowInstruction(2);  // during the pause
  Seconds(2.9);
  EXPECT_EQ(Showing(), -1);
  Seconds(0.2);
  EXPECT_EQ(Showing(), 1);
  tut->ShowInstruction(2);
  Seconds(3.1);
  EXPECT_EQ(Showing(), 2);
  // The messages have indices 0 to 2, so 3 closes the last one and leaves nothing waiting.
  tut->ShowInstruction(3);
  Seconds(5);
  EXPECT_EQ(Showing(), -1);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(tut->nextMsg);
}

// A touch screen has no keys: the bracketed key names go, the on-screen controls stay.
TEST_F(TutorialTest, TouchScreensDropTheKeyNames) {
  const std::pair<eng::Platform, const char*> cases[] = {
      {eng::Platform::Android, "Hold the gas pedal to drive. The brake pedal slows you down."},
      {eng::Platform::Linux,
       "Hold the gas pedal (or Up / W) to drive. The brake pedal (Down / S) slows you down."}};
  for (const auto& [platform, want] : cases) {
    eng::Application::SetPlatform(platform);
    auto& msg = engine->CreateGameObject("Msg");
    auto& text = engine->CreateGameObject("Text");
    text.transform().SetParent(&msg.transform());
    text.AddComponent<eng::Text>().text =
        "Hold the gas pedal (or Up / W) to drive. The brake pedal (Down / S) slows you down.";
    msg.SetActive(false);
    auto& o = engine->CreateGameObject("Tutorial");
    auto& t = o.AddComponent<game::GameTutorial>();
    t.Instruction.push_back(&msg);
    engine->Frame();
    EXPECT_EQ(text.GetComponent<eng::Text>()->text, want);
    engine->Destroy(o);
    engine->Destroy(msg);
    engine->Frame();
  }
  eng::Application::ResetPlatform();
}

TEST_F(TutorialTest, ThePauseCountsGameTime) {
  Make(2);
  tut->ShowInstruction(1);
  eng::Time::SetTimeScale(0);
  // Five seconds of frozen time add nothing to the pause, so the full 3 s must still pass once
  // time runs again.
  Seconds(5);
  EXPECT_EQ(Showing(), -1);
  eng::Time::SetTimeScale(1);
  Seconds(3.05);
  EXPECT_EQ(Showing(), 1);
}

// In a level the first message holds the clock (time scale and countdown) until it is
// answered; Enter, the gamepad's A (bound to Enter) and the gas answer it, the panels come
// first, and later messages are answered while driving.
class TutorialInLevelTest : public TutorialTest {
 protected:
  void Start(bool instruction) {
    LevelSetup setup;
    setup.isTimeBased = true;
    setup.timeInSeconds = 10;
    setup.showInstruction = instruction;
    setup.levelInstruction = "Go";
    Build(setup);
    Make(3);  // the tutorial is in the scene when the level starts
    Play(0, 0);
  }
  void Tap(const char* key) {
    eng::InputSystem* in = eng::Input::system();
    in->SetKey(key, true);
    engine->Frame();
    in->SetKey(key, false);
    engine->Frame();
  }
  void Gas(float v) { eng::Input::system()->SetAxis("Vertical", v); }
};

TEST_F(TutorialInLevelTest, TheFirstMessageHoldsTheClockUntilEnterAnswersIt) {
  Start(/*instruction=*/true);
  engine->Frame();
  EXPECT_EQ(Showing(), -1);  // behind the start panel it would overlap it
  EXPECT_FALSE(panel->activeSelf());
  Tap("return");  // the start instruction's PLAY comes first
  EXPECT_FALSE(Shown(gc->gameplay_UI.instructionPanel));
  EXPECT_EQ(Showing(), 0);
  Seconds(4);
  EXPECT_EQ(eng::Time::timeScale(), 0);
  EXPECT_EQ(Text(gc->gameplay_UI.levelTime), "00 : 10");  // reading costs nothing
  gc->PauseGame();
  gc->ResumeGame();
  EXPECT_EQ(eng::Time::timeScale(), 0);  // still unanswered after a pause
  Tap("return");
  EXPECT_EQ(Showing(), -1);
  EXPECT_EQ(eng::Time::timeScale(), 1);
  Seconds(1.05);
  EXPECT_EQ(Text(gc->gameplay_UI.levelTime), "00 : 09");
  Seconds(2.0);
  ASSERT_EQ(Showing(), 1);
  EXPECT_EQ(eng::Time::timeScale(), 1);  // later messages do not stop the drive
  gc->PauseGame();
  Tap("return");  // resumes; the message waits
  EXPECT_FALSE(Shown(gc->gameplay_UI.pausePanel));
  EXPECT_EQ(Showing(), 1);
  Tap("return");
  EXPECT_EQ(Showing(), -1);
}

// A finished (or failed) level's panel stands alone: the message showing goes, and the ones
// after it never come.
TEST_F(TutorialInLevelTest, TheResultEndsTheTutorial) {
  Start(/*instruction=*/false);
  engine->Frame();
  Tap("return");
  Seconds(3.1);
  ASSERT_EQ(Showing(), 1);
  gc->LevelComplete();
  engine->Frame();
  EXPECT_EQ(Showing(), -1);
  EXPECT_FALSE(panel->activeSelf());
  Seconds(4);
  EXPECT_EQ(Showing(), -1);
}

// Answered just before the end: the next message, due 3 s later, stays away too.
TEST_F(TutorialInLevelTest, AMessageDueAfterTheResultNeverComes) {
  Start(/*instruction=*/false);
  engine->Frame();
  Tap("return");
  gc->LevelComplete();
  Seconds(4);
  EXPECT_EQ(Showing(), -1);
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(TutorialInLevelTest, TheGasAnswersTheFirstMessageOnly) {
  Start(/*instruction=*/false);
  engine->Frame();
  EXPECT_EQ(Showing(), 0);  // no start panel: the message shows at once
  EXPECT_EQ(eng::Time::timeScale(), 0);
  Seconds(2);
  EXPECT_EQ(Text(gc->gameplay_UI.levelTime), "00 : 10");
  Gas(1);
  engine->Frame();
  EXPECT_EQ(Showing(), -1);
  EXPECT_EQ(eng::Time::timeScale(), 1);
  Seconds(3.1);
  EXPECT_EQ(Showing(), 1);  // held gas does not answer the next one
  Gas(0);
  Tap("return");
  EXPECT_EQ(Showing(), -1);
}

}  // namespace
}  // namespace gametest
