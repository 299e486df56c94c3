// The daily reward calendar: dates, the streak, one claim per date, the clock set back, and
// the game's handling of a claimed prize.
#include "MenuFixture.h"
#include "engine/platform/internal/FileFaults.h"
#include "game/core/PrizeClaim.h"
#include "game/menus/DailyRewards.h"

namespace {

using game::DailyClock;
using game::DailyPrize;
using game::DailyRewards;
using game::DailyState;
using game::DailyVerdict;
using game::GSF_DailyReward;
using game::SaveData;
using menutest::MenuFixture;

// Checks the daily reward from the bottom up: date parsing, the streak rules, the stored state,
// and then a calendar with its prize handler on a panel built in code. Dates are whole day numbers
// counted from 1970-01-01, so a test moves through the calendar by adding to kDay0. On the built
// panel a test sets DailyClock first and then calls Claim, whose effects show up in SaveData, the
// save file, the announcement and the preference store.
const int kDay0 = *game::ParseDate("2026-03-10");

TEST(DailyDates, ParseAndFormat) {
  EXPECT_EQ(game::ParseDate("1970-01-01"), 0);
  EXPECT_EQ(game::ParseDate("2024-03-01").value() - game::ParseDate("2024-02-28").value(), 2)
      << "leap day";
  EXPECT_EQ(game::ParseDate("2023-03-01").value() - game::ParseDate("2023-02-28").value(), 1);
  // Parsing is strict: the date must exist in the calendar, the month needs two digits, the
  // separator is a dash, and trailing text is refused.
  for (const char* bad : {"2026-02-30", "2026-13-01", "2026-1-01", "26-01-01x", "", "2026/01/01"})
    EXPECT_FALSE(game::ParseDate(bad).has_value()) << bad;
  EXPECT_EQ(game::FormatDate(*game::ParseDate("2026-12-23")), "2026-12-23");
}

TEST(DailyRules, StreakMissedDayAndClockBack) {
  // Last claim on kDay0, as day 2 of the streak. The gap to today decides the outcome: 1 day goes
  // on to day 3, 2 or more restart at day 1, and 0 or a negative gap refuses the claim but still
  // names day 3 as due.
  const DailyState claimedDay2{kDay0, 2};
  const struct {
    const char* what;
    DailyState state;
    int today;
    DailyVerdict verdict;
    int due;
  } rows[] = {
      {"first ever", {}, kDay0, DailyVerdict::Claimable, 1},
      {"same date again", claimedDay2, kDay0, DailyVerdict::ClaimedToday, 3},
      {"next date goes on", claimedDay2, kDay0 + 1, DailyVerdict::Claimable, 3},
      {"a missed day restarts", claimedDay2, kDay0 + 2, DailyVerdict::Claimable, 1},
      {"a week later restarts", claimedDay2, kDay0 + 7, DailyVerdict::Claimable, 1},
      {"clock set back", claimedDay2, kDay0 - 3, DailyVerdict::ClockBehind, 3},
      {"after day 7 a new week", {kDay0, 7}, kDay0 + 1, DailyVerdict::Claimable, 1},
  };
  for (const auto& row : rows) {
    const auto s = game::Evaluate(row.state, row.today);
    EXPECT_EQ(s.verdict, row.verdict) << row.what;
    EXPECT_EQ(s.dueDay, row.due) << row.what;
  }
}

TEST(DailyRules, StoredStateRoundTripsAndDamageIsRefused) {
  EXPECT_EQ(game::DecodeDailyState(game::EncodeDailyState({20500, 4})), (DailyState{20500, 4}));
  // The stored form is a day number and a streak day with a colon between them. The streak day
  // must lie in 1 to 7, hence 0 and 8 just outside it; a negative date, text or a third field is
  // refused too.
  for (const char* bad : {"", "20500", "20500:0", "20500:8", "x:1", "-2:3", "20500:3:1"})
    EXPECT_FALSE(game::DecodeDailyState(bad).has_value()) << bad;
}

struct Daily : MenuFixture {
  void Build(int vehicles) {
    // The records start locked, so an unlocked one later on is the work of a prize.
    for (int i = 0; i < vehicles; ++i) SaveData::Instance().Players.push_back({"V", 0, 0, 0, true});
    eng::GameObject& panel = Obj("Daily");
    handler = &panel.AddComponent<GSF_DailyReward>();
    handler->panelReward = &Obj("Announcement");
    handler->panelReward->SetActive(false);
    handler->textReward = &Label("Text");
    handler->imageReward = &Obj("Picture").AddComponent<eng::Image>();
    handler->totalCoins = coins = &Label("Coins");
    calendar = &panel.AddComponent<DailyRewards>();
    // Day d pays 100 * d, so the balance tells which days were paid: days 1 to 3 make 600, a whole
    // week 2800.
    for (int d = 1; d <= 7; ++d) calendar->prizes.push_back({"Coins", 100 * d, "coin"});
    // Day 3 gets a picture of its own, so the test can tell that the announcement shows the
    // claimed day's sprite.
    calendar->prizes[2].sprite = "gift";
    eng::GameObject& cells = Obj("Cells");
    // The order of the children matters: ClaimedMark reads the mark as child 3, behind title,
    // prize and amount.
    for (int d = 0; d < 7; ++d) {
      eng::GameObject& cell = Obj("Day", &cells);
      cell.AddComponent<eng::Image>();
      Label("Title", &cell);
      Obj("Prize", &cell).AddComponent<eng::Image>();
      Label("Amount", &cell);
      Obj("Claimed", &cell);
    }
    calendar->dayCells = &cells;
    calendar->claimButton = &Obj("Claim").AddComponent<eng::Button>();
    // The first frame comes after the wiring, so that the components start with their references
    // in place.
    engine->Frame();
  }
  std::string Announced() { return handler->textReward->text; }
  // Days count from 1, cells from 0.
  bool ClaimedMark(int day) {
    return calendar->dayCells->transform()
        .GetChild(day - 1)
        ->GetChild(3)
        ->gameObject()
        .activeSelf();
  }
  GSF_DailyReward* handler = nullptr;
  DailyRewards* calendar = nullptr;
  eng::Text* coins = nullptr;
};

TEST_F(Daily, ClaimsFollowTheCalendarOneADate) {
  DailyClock::Set(kDay0);
  Build(8);
  EXPECT_TRUE(calendar->claimButton->interactable);
  EXPECT_TRUE(calendar->claimButton->gameObject().activeSelf());
  calendar->Claim();  // day 1: 100
  EXPECT_EQ(SaveData::Instance().Coins, 100);
  EXPECT_EQ(Announced(), "YOU GOT 100 COINS");
  EXPECT_TRUE(handler->panelReward->activeSelf());
  EXPECT_EQ(Saved()["Coins"], 100);
  EXPECT_FALSE(calendar->claimButton->interactable);
  EXPECT_FALSE(calendar->claimButton->gameObject().activeSelf()) << "no dimmed button left";
  calendar->Claim();  // the same date: nothing
  EXPECT_EQ(SaveData::Instance().Coins, 100);

  DailyClock::Set(kDay0 + 1);
  calendar->Refresh();
  EXPECT_TRUE(calendar->claimButton->gameObject().activeSelf()) << "due again the next day";
  EXPECT_TRUE(ClaimedMark(1));
  calendar->Claim();  // day 2
  DailyClock::Set(kDay0 + 2);
  calendar->Claim();  // day 3: 300 and vehicle record 2
  EXPECT_EQ(SaveData::Instance().Coins, 600);
  EXPECT_EQ(Announced(), "YOU GOT A VEHICLE ALONG WITH 300 COINS");
  EXPECT_FALSE(SaveData::Instance().Players[2].isLocked);
  EXPECT_EQ(Saved()["Players"][2]["isLocked"], false);
  EXPECT_EQ(handler->imageReward->sprite, "gift");

  DailyClock::Set(kDay0 - 30);  // the clock set back: no second claim
  calendar->Refresh();
  EXPECT_FALSE(calendar->claimButton->interactable);
  calendar->Claim();
  EXPECT_EQ(SaveData::Instance().Coins, 600);

  DailyClock::Set(kDay0 + 4);  // a day missed: day 1 again
  calendar->Claim();
  EXPECT_EQ(SaveData::Instance().Coins, 700);
  EXPECT_EQ(Announced(), "YOU GOT 100 COINS");
  // The state lives in the preference store.
  EXPECT_EQ(eng::Prefs::Current().GetString(game::kDailyStateKey),
            game::EncodeDailyState({kDay0 + 4, 1}));
}

TEST_F(Daily, SevenDaysInARowUnlockTheEighthVehicleOnDaySeven) {
  Build(8);
  for (int d = 0; d < 7; ++d) {
    DailyClock::Set(kDay0 + d);
    calendar->Claim();
  }
  EXPECT_EQ(SaveData::Instance().Coins, 2800);
  EXPECT_EQ(Announced(), "YOU GOT A VEHICLE ALONG WITH 700 COINS");
  EXPECT_FALSE(SaveData::Instance().Players[7].isLocked);
  // The marks stay on after the seventh claim, although the next day due is day 1 of a new week.
  for (int d = 1; d <= 7; ++d) EXPECT_TRUE(ClaimedMark(d)) << d;
}

TEST_F(Daily, PrizeHandling) {
  const struct {
    const char* what;
    int day;
    DailyPrize prize;
    int vehicles;
    int coins;  // after the claim, from 10
    const char* text;
    bool saved;
    bool unlocked;  // the day's vehicle record afterwards
  } rows[] = {
      {"coins on day 1", 1, {"Coins", 100, "coin"}, 8, 110, "YOU GOT 100 COINS", true, false},
      {"day 3 with a vehicle",
       3,
       {"Coins", 500, "gift"},
       8,
       510,
       "YOU GOT A VEHICLE ALONG WITH 500 COINS",
       true,
       true},
      {"nothing to give", 2, {"Coins", 0, "coin"}, 8, 10, "You got Coins!", false, false},
      {"another unit names coins, adds none",
       4,
       {"Gems", 50, "gem"},
       8,
       10,
       "YOU GOT 50 COINS",
       true,
       false},
      {"day 7 with too few records",
       7,
       {"Coins", 1000, "gift"},
       3,
       1010,
       "YOU GOT A VEHICLE ALONG WITH 1000 COINS",
       true,
       false},
  };
  for (const auto& row : rows) {
    NewEngine();
    SaveData::Instance() = SaveData();
    SaveData::Instance().Coins = 10;
    std::filesystem::remove(dir / "SavedGame.json");
    eng::Log::Clear();
    Build(row.vehicles);
    handler->OnClaimPrize(row.day, row.prize);
    EXPECT_EQ(SaveData::Instance().Coins, row.coins) << row.what;
    EXPECT_EQ(Announced(), row.text) << row.what;
    EXPECT_EQ(SaveExists(), row.saved) << row.what;
    EXPECT_TRUE(handler->panelReward->activeSelf()) << row.what;
    const int record = row.day == 7 ? 7 : 2;
    if (record < int(SaveData::Instance().Players.size())) {
      EXPECT_EQ(!SaveData::Instance().Players[record].isLocked, row.unlocked) << row.what;
    }
    if (row.vehicles < 8 && row.day == 7) {
      EXPECT_TRUE(eng::Log::Contains("unlocked when the vehicle selection first opens"))
          << row.what;
      EXPECT_EQ(Saved()["Coins"], row.coins) << "the coins are kept and saved";
    }
  }
}

// A day-3 prize claimed before the vehicle selection ever made the vehicle records: the
// vehicle is unlocked (and saved) once it does.
TEST_F(Daily, AVehicleWonBeforeTheVehicleSelectionOpenedIsUnlockedThere) {
  eng::Prefs::Current().SetString(game::kDailyStateKey, game::EncodeDailyState({kDay0 - 1, 2}));
  DailyClock::Set(kDay0);
  Build(0);
  calendar->Claim();
  EXPECT_EQ(Announced(), "YOU GOT A VEHICLE ALONG WITH 300 COINS");
  EXPECT_EQ(SaveData::Instance().Coins, 300);
  engine->Frame();
  Open("MyPlayerSelection");
  ASSERT_GT(SaveData::Instance().Players.size(), 2u);
  EXPECT_FALSE(SaveData::Instance().Players[2].isLocked);
  EXPECT_EQ(Saved()["Players"][2]["isLocked"], false);
  EXPECT_TRUE(SaveData::Instance().Players[3].isLocked) << "only the prize's vehicle";
  EXPECT_FALSE(eng::Prefs::Current().HasKey(game::kPendingUnlocksKey))
      << "applied once, then forgotten";
}

// A claim is three writes (preferences, save, preferences). Killed after any of them, the
// next start has the claim recorded and the prize paid exactly once; a claim whose first
// write failed has paid nothing and can be made again.
TEST_F(Daily, AClaimKilledBetweenAnyTwoWritesIsPaidExactlyOnce) {
  for (int writes = 0; writes <= 3; ++writes) {
    SCOPED_TRACE("killed after write " + std::to_string(writes));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    eng::Prefs::SetCurrent(nullptr);
    game::GSF_SaveLoad::ForgetFilePath();
    SaveData::Instance() = SaveData();
    SaveData::Instance().Coins = 10;
    game::GSF_SaveLoad::SaveProgress();
    DailyClock::Set(kDay0);
    NewEngine();
    Build(8);
    eng::internal::FailAtomicWritesAfter(writes);
    calendar->Claim();  // day 1: 100 coins
    eng::internal::FailAtomicWritesAfter(-1);

    // The next start: a fresh process loads the profile.
    engine.reset();
    eng::Prefs::SetCurrent(nullptr);
    game::GSF_SaveLoad::ForgetFilePath();
    SaveData::Instance() = SaveData();
    game::GSF_SaveLoad::LoadProgress();
    const bool recorded = writes >= 1;
    EXPECT_EQ(SaveData::Instance().Coins, recorded ? 110 : 10);
    EXPECT_EQ(Saved()["Coins"], recorded ? 110 : 10);
    EXPECT_FALSE(eng::Prefs::Current().HasKey(game::kPendingPrizeKey));
    EXPECT_EQ(eng::Prefs::Current().HasKey(game::kDailyStateKey), recorded);
    // Loading again (another screen, another start) pays nothing more.
    game::GSF_SaveLoad::LoadProgress();
    EXPECT_EQ(SaveData::Instance().Coins, recorded ? 110 : 10);
  }
}

TEST_F(Daily, AClaimThatCannotBeWrittenPaysNothingAndSaysSo) {
  DailyClock::Set(kDay0);
  Build(8);
  calendar->statusText = &Label("Status");
  eng::internal::FailAtomicWritesAt(eng::internal::WriteStep::Rename);
  calendar->Claim();
  eng::internal::FailAtomicWritesAt(eng::internal::WriteStep::None);
  EXPECT_EQ(SaveData::Instance().Coins, 0);
  EXPECT_NE(calendar->statusText->text.find("nothing was paid"), std::string::npos)
      << calendar->statusText->text;
  EXPECT_TRUE(calendar->claimButton->interactable) << "still due";
  // While the profile cannot be saved, the prize waits too: it could not be settled later.
  eng::internal::FailAtomicWritesAt(eng::internal::WriteStep::Rename);
  game::GSF_SaveLoad::SaveProgress();
  eng::internal::FailAtomicWritesAt(eng::internal::WriteStep::None);
  ASSERT_NE(game::GSF_SaveLoad::SaveProblem(), "");
  calendar->Claim();
  EXPECT_EQ(SaveData::Instance().Coins, 0);
  EXPECT_TRUE(calendar->claimButton->interactable) << "still due";
  game::GSF_SaveLoad::SaveProgress();  // saving works again
  calendar->Claim();
  EXPECT_EQ(SaveData::Instance().Coins, 100);
  EXPECT_EQ(Saved()["Coins"], 100);
}

TEST(DailyRules, AClaimFarInTheFutureDoesNotLockTheCalendar) {
  eng::Prefs::SetCurrent(std::make_unique<eng::Prefs>(std::filesystem::temp_directory_path() /
                                                      "skystunt-daily-nofile.json"));
  DailyClock::Set(kDay0);
  eng::Prefs::Current().SetString(game::kDailyStateKey,
                                  game::EncodeDailyState({*game::ParseDate("9999-12-31"), 3}));
  EXPECT_EQ(game::LoadDailyState(), DailyState{}) << "starts again";
  eng::Prefs::Current().SetString(game::kDailyStateKey, game::EncodeDailyState({kDay0 + 30, 3}));
  EXPECT_EQ(game::LoadDailyState(), (DailyState{kDay0 + 30, 3}))
      << "a clock set back a month still holds";
  std::filesystem::remove(std::filesystem::temp_directory_path() / "skystunt-daily-nofile.json");
  eng::Prefs::SetCurrent(nullptr);
  DailyClock::Set(std::nullopt);
}

TEST_F(Daily, TheHandlerLoadsTheProfileWhenNoScreenHasYet) {
  SaveData::Instance().Coins = 42;
  game::GSF_SaveLoad::SaveProgress();
  // Memory is wiped after saving and the profile marked as not loaded, so the 42 coins can only
  // come from the file.
  SaveData::Instance() = SaveData();
  game::GameManager::Instance().Initialized = false;
  Build(0);
  EXPECT_TRUE(game::GameManager::Instance().Initialized);
  EXPECT_EQ(SaveData::Instance().Coins, 42);
}

}  // namespace
