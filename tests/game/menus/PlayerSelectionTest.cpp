// Vehicle selection on a screen built in code: the catalogue merge with the saved records,
// the stat bars, the arrows and the purchase.
#include <cmath>

#include "MenuFixture.h"
#include "engine/core/Time.h"
#include "game/menus/GSF_PlayerSelection.h"

namespace {

using game::GSF_PlayerSelection;
using game::PlayerProperties;
using game::PlayerProps;
using game::SaveData;
using game::UnlockType;
using menutest::MenuFixture;

struct PlayerSelection : MenuFixture {
  // A screen with `m` vehicles: vehicle i is "V<i+1>" with stats 10+i, 20+i, 30+i, locked
  // from the second on at 100 × i coins.
  GSF_PlayerSelection& Build(int m) {
    GSF_PlayerSelection& s = Obj("Screen").AddComponent<GSF_PlayerSelection>();
    for (int i = 0; i < m; ++i) {
      PlayerProperties p;
      p.playerName = "V" + std::to_string(i + 1);
      p.playerHealth = 10 + i;
      p.playerDamage = 20 + i;
      p.playerRange = 30 + i;
      p.isLocked = i > 0;
      p.unlockType = i > 0 ? UnlockType::withCoins : UnlockType::none;
      p.unlockCoins = 100 * i;
      p.playerObject = &Obj("Model" + std::to_string(i + 1));
      s.playerProps.push_back(p);
    }
    auto& ui = s.uIElements;
    ui.buyBtn = &Obj("Buy").AddComponent<eng::Button>();
    ui.nextBtn = &Obj("Play").AddComponent<eng::Button>();
    eng::GameObject& slot = Obj("Slot");
    ui.buyingCoinSlot = &slot.AddComponent<eng::Image>();
    price = &Label("Price", &slot);
    ui.totalCoins = coins = &Label("Coins");
    ui.requiredCoins = &Label("Required");
    ui.buyingPopup = &Obj("Popup");
    ui.notEnoughCoins = &Label("NotEnough");
    ui.leftBtn = &Obj("Left");
    ui.rightBtn = &Obj("Right");
    ui.profileName = &Label("Name");
    auto& stats = s.playerStats;
    stats.healthFill = &Obj("Health").AddComponent<eng::Image>();
    stats.damageFill = &Obj("Damage").AddComponent<eng::Image>();
    stats.rangeFill = &Obj("Range").AddComponent<eng::Image>();
    s.soundProps.purchasingSFX = purchase = &Source("Purchase", "coin");
    screen = &s;
    return s;
  }
  void Start() { engine->Frame(); }
  bool Visible(const char* name) { return Made(name)->activeSelf(); }

  // Borrowed from the engine, which owns the objects. NewEngine destroys them, so these dangle
  // until Build runs again.
  GSF_PlayerSelection* screen = nullptr;
  eng::Text* coins = nullptr;
  eng::Text* price = nullptr;
  eng::AudioSource* purchase = nullptr;
};

TEST_F(PlayerSelection, AFreshProfileGetsOneRecordPerVehicleAndIsSavedAtOnce) {
  Build(5);
  Start();
  const auto& players = SaveData::Instance().Players;
  ASSERT_EQ(players.size(), 5u);
  // Index 3 gives 10+3, 20+3 and 30+3, in the order health, damage, range, and every vehicle after
  // the first starts locked.
  EXPECT_EQ(players[3], (PlayerProps{"V4", 13, 23, 33, true}));
  EXPECT_FALSE(players[0].isLocked);
  ASSERT_TRUE(SaveExists());
  EXPECT_EQ(Saved()["Players"].size(), 5u);
  EXPECT_EQ(Saved()["Players"][4]["playerName"], "V5");
}

// The saved names and stats differ from the configured ones on purpose: each field then tells
// which side it came from. Records are matched by position, not by name, as "Old2" stands for V2.
TEST_F(PlayerSelection, SavedLockStatesWinAndMissingRecordsAreAppended) {
  // Three saved records (the second one bought, the first one somehow locked), five configured.
  SaveData::Instance().Players = {
      {"Old1", 1, 1, 1, true}, {"Old2", 2, 2, 2, false}, {"Old3", 3, 3, 3, true}};
  Build(5);
  Start();
  const auto& players = SaveData::Instance().Players;
  ASSERT_EQ(players.size(), 5u);
  EXPECT_EQ(players[0], (PlayerProps{"Old1", 1, 1, 1, true}))
      << "no updateNow: the saved record stays";
  EXPECT_EQ(players[1], (PlayerProps{"Old2", 2, 2, 2, false}));
  EXPECT_EQ(players[3], (PlayerProps{"V4", 13, 23, 33, true}));
  EXPECT_EQ(players[4], (PlayerProps{"V5", 14, 24, 34, true}));
  // The screen shows the saved state: vehicle 2 is open.
  EXPECT_FALSE(screen->playerProps[1].isLocked);
  // The merge runs both ways: missing records are added to the save, and saved ones overwrite the
  // screen's own copy of the catalogue.
  EXPECT_EQ(screen->playerProps[0].playerName, "Old1");
}

TEST_F(PlayerSelection, UpdateNowRefreshesNameAndStatsButKeepsTheSavedLock) {
  for (int saved : {3, 6}) {  // fewer records than vehicles, and more (extras are kept)
    SaveData::Instance() = SaveData();
    for (int i = 0; i < saved; ++i) SaveData::Instance().Players.push_back({"Old", 0, 0, 0, false});
    // Each round needs a fresh engine, or the screen of the round before would still be alive
    // beside the new one.
    NewEngine();
    // Only index 1 asks for the refresh. The catalogue has V2 locked and the record has it open,
    // so an open result proves the lock came from the save, while index 2 shows that a record
    // without the flag keeps its old name.
    Build(5).playerProps[1].updateNow = true;
    Start();
    const auto& players = SaveData::Instance().Players;
    ASSERT_EQ(players.size(), std::size_t(std::max(saved, 5)));
    EXPECT_EQ(players[1], (PlayerProps{"V2", 11, 21, 31, false})) << saved;
    EXPECT_EQ(players[2].playerName, "Old") << saved;
  }
}

// A bar's fill is the stat divided by 100, so 75 becomes 0.75 and 100 fills it. The stats are set
// before Start because the bars are drawn from the merged values.
TEST_F(PlayerSelection, StatsFillTheBars) {
  Build(2);
  screen->playerProps[0].playerHealth = 75;
  screen->playerProps[0].playerDamage = 40;
  screen->playerProps[0].playerRange = 100;
  screen->playerProps[0].updateNow = true;
  Start();
  EXPECT_FLOAT_EQ(screen->playerStats.healthFill->fillAmount(), 0.75f);
  EXPECT_FLOAT_EQ(screen->playerStats.damageFill->fillAmount(), 0.4f);
  EXPECT_FLOAT_EQ(screen->playerStats.rangeFill->fillAmount(), 1.0f);
}

// The boundary case of the price check: 100 coins against a price of 100 must pass, leaving 100 -
// 100 = 0. BuyBtn only opens the popup; the coins move in BuyWithCoins.
TEST_F(PlayerSelection, BuyingWithExactlyThePriceLeavesZeroAndShowsPlay) {
  SaveData::Instance().Coins = 100;
  Build(3);
  Start();
  EXPECT_EQ(coins->text, "100");
  screen->RightSeletionBtn();  // vehicle 2, 100 coins
  EXPECT_TRUE(Visible("Buy"));
  EXPECT_FALSE(Visible("Play"));
  EXPECT_TRUE(Visible("Slot"));
  EXPECT_EQ(price->text, "100");
  screen->BuyBtn();
  EXPECT_TRUE(Visible("Popup"));
  screen->BuyWithCoins();
  EXPECT_EQ(SaveData::Instance().Coins, 0);
  EXPECT_EQ(coins->text, "0") << "after a purchase the balance is plain, not 000";
  EXPECT_FALSE(Visible("Popup"));
  EXPECT_FALSE(Visible("Buy"));
  EXPECT_TRUE(Visible("Play"));
  EXPECT_FALSE(Visible("Slot"));
  EXPECT_EQ(Saved()["Players"][1]["isLocked"], false);
  EXPECT_EQ(Saved()["Coins"], 0);
  EXPECT_EQ(purchase->playCount(), 1);
}

TEST_F(PlayerSelection, TooFewCoinsBuysNothingAndKeepsThePopupOpen) {
  SaveData::Instance().Coins = 99;
  Build(3);
  Start();
  screen->RightSeletionBtn();
  screen->BuyBtn();
  screen->BuyWithCoins();
  EXPECT_EQ(SaveData::Instance().Coins, 99);
  EXPECT_TRUE(SaveData::Instance().Players[1].isLocked);
  EXPECT_TRUE(Visible("Popup"));
  EXPECT_EQ(purchase->playCount(), 0);
  ASSERT_TRUE(Visible("NotEnough"));
  EXPECT_EQ(Made("NotEnough")->GetComponent<eng::Text>()->text, "Not enough coins: 1 more needed");
  screen->CancelPopup();
  screen->BuyBtn();  // opened again: no old message
  EXPECT_FALSE(Visible("NotEnough"));
}

TEST_F(PlayerSelection, ArrowsHideAtBothEnds) {
  Build(3);
  Start();
  EXPECT_FALSE(Visible("Left")) << "starts at the first vehicle";
  EXPECT_TRUE(Made("Model1")->activeSelf());
  EXPECT_FALSE(Made("Model2")->activeSelf());
  screen->RightSeletionBtn();  // index 1
  EXPECT_TRUE(Visible("Left"));
  EXPECT_TRUE(Visible("Right"));
  screen->RightSeletionBtn();  // from the second-to-last: the last, right arrow hides
  EXPECT_EQ(screen->playerCounter(), 2);
  EXPECT_FALSE(Visible("Right"));
  EXPECT_TRUE(Made("Model3")->activeSelf());
  // A value no vehicle has, so the 2 expected below can only have been written by the press at the
  // end.
  game::GameManager::Instance().selectedPlayer = -1;
  screen->RightSeletionBtn();  // at the last: nothing moves, still hides and writes the index
  EXPECT_EQ(screen->playerCounter(), 2);
  EXPECT_EQ(game::GameManager::Instance().selectedPlayer, 2);
  screen->LeftSelectionBtn();
  EXPECT_TRUE(Visible("Right"));
  screen->LeftSelectionBtn();  // from index 1: the left arrow hides
  EXPECT_FALSE(Visible("Left"));
  EXPECT_EQ(game::GameManager::Instance().selectedPlayer, 0);
}

TEST_F(PlayerSelection, ScrollSelectOutsideTheCatalogueIsRefused) {
  Build(3);
  Start();
  // A valid choice comes first, so that the refused index 8 has something other than the starting
  // 0 to leave untouched.
  screen->ScrollSelect(2);
  EXPECT_EQ(game::GameManager::Instance().selectedPlayer, 2);
  screen->ScrollSelect(8);
  EXPECT_EQ(screen->playerCounter(), 2);
  EXPECT_EQ(game::GameManager::Instance().selectedPlayer, 2);
}

TEST_F(PlayerSelection, TheProfileBadgeShowsTheStoredNameOrThePlaceholder) {
  const std::string profileName = "PlayerSelection/TopBar/Profile/Name";
  for (const char* stored : {"", "ACE RIDER"}) {
    SaveData::Instance().ProfileName = stored;
    Open("MyPlayerSelection");
    ASSERT_TRUE(At(profileName)) << profileName;
    EXPECT_EQ(At(profileName)->GetComponent<eng::Text>()->text, *stored ? stored : "Player Name");
  }
}

TEST_F(PlayerSelection, TheRealSceneHasEightVehiclesAndPlayHandsTheChoiceOn) {
  Open("MyPlayerSelection");
  auto* s = engine->FindObjectOfType<GSF_PlayerSelection>();
  ASSERT_NE(s, nullptr);
  EXPECT_GE(s->playerProps.size(), 8u) << "days 3 and 7 of the calendar unlock vehicles 3 and 8";
  EXPECT_EQ(SaveData::Instance().Players.size(), s->playerProps.size());
  s->RightSeletionBtn();
  s->PlayLevel();
  // Both values are checked before any further frame runs: PlayLevel hands the choice over at
  // once, and the scene change follows within the 30 frames.
  EXPECT_EQ(game::GameManager::Instance().selectedPlayer, 1);
  EXPECT_EQ(game::GameManager::Instance().selectedTexture, 1);
  engine->RunFrames(30);
  EXPECT_EQ(engine->activeSceneName(), "MyLevelSelection");
}

}  // namespace

namespace {

TEST_F(PlayerSelection, TheDisplayModelTurnsSlowlyInStepsAlsoWhilePaused) {
  eng::GameObject& model = Obj("Model");
  auto& turn = model.AddComponent<game::ModelTurntable>();
  // At 20 degrees a second in 10 steps a second, each step turns the model by 2 degrees. The
  // tolerance of 2.5 therefore allows for one step still outstanding.
  turn.degreesPerSecond = 20;
  turn.stepsPerSecond = 10;
  // With game time stopped, only a turntable that counts real time can move.
  eng::Time::SetTimeScale(0);
  engine->Frame();
  engine->RunFor(1.0);
  EXPECT_NEAR(model.transform().localEulerAngles().y, 20, 2.5) << "a step of 0.1 s at most behind";
  const float before = model.transform().localEulerAngles().y;
  engine->Frame();  // 0.02 s: less than a step, no move
  engine->Frame();
  EXPECT_EQ(model.transform().localEulerAngles().y, before);
  eng::Time::SetTimeScale(1);
}

TEST_F(PlayerSelection, TheDisplayModelStandsStillUnderTheBuyPopup) {
  Open("MyPlayerSelection");
  auto* s = engine->FindObjectOfType<GSF_PlayerSelection>();
  auto* turn = engine->FindObjectOfType<game::ModelTurntable>();
  ASSERT_TRUE(s && turn);
  const eng::Transform& t = turn->transform();
  auto turned = [&] {
    const float before = t.localEulerAngles().y;
    engine->RunFor(1.0);
    return std::abs(t.localEulerAngles().y - before) > 1.0f;
  };
  EXPECT_TRUE(turned());
  s->BuyBtn();
  EXPECT_FALSE(turned()) << "hidden under the card, it costs no redraws";
  s->CancelPopup();
  EXPECT_TRUE(turned());
}

}  // namespace
