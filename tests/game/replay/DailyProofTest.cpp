// The day's level: the recipe follows the calendar, the seeds of a day are tried in order
// until one is proved, and what is kept is that seed's level.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Content.h"
#include "game/core/DailyStore.h"
#include "game/menus/DailyCalendar.h"
#include "game/replay/DailyChallengeCard.h"
#include "game/replay/DailyProof.h"
#include "game/track/DailyRecipe.h"

namespace game {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "daily-test-XXXXXX").string();
    if (const char* made = ::mkdtemp(pattern.data())) path = made;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(DailyRecipe, ThemeByWeekdayAndASeedOfItsOwnPerDayAndTry) {
  struct Row {
    const char* date;
    int weekday;
    const char* mode;
  } rows[] = {
      {"2027-01-04", 0, "island"},  // a Monday
      {"2027-01-05", 1, "desert"},     {"2027-01-06", 2, "mountain"},
      {"2027-01-10", 6, "impossible"},  // the week ends hardest
      {"1970-01-01", 3, "island"},      // a Thursday, day 0
      {"1969-12-29", 0, "island"},      // before day 0 the weekdays still hold
  };
  for (const Row& r : rows) {
    const int day = *ParseDate(r.date);
    EXPECT_EQ(Weekday(day), r.weekday) << r.date;
    EXPECT_EQ(DailyLevelRecipe(day, 0).mode, r.mode) << r.date;
    EXPECT_FALSE(DailyLevelRecipe(day, 0).instruction);
  }
  // Within a week the difficulty climbs through each theme's second showing.
  const int monday = *ParseDate("2027-01-04");
  EXPECT_LT(DailyLevelRecipe(monday, 0).number, DailyLevelRecipe(monday + 3, 0).number);
  // No two (day, try) pairs share a seed.
  EXPECT_LT(DailyLevelRecipe(monday, kDailyTries - 1).seed, DailyLevelRecipe(monday + 1, 0).seed);
  EXPECT_EQ(DailyLevelRecipe(monday, 1).seed, DailyLevelRecipe(monday, 0).seed + 1);
}

TEST(DailyProof, AFailedSeedFallsToTheNextAndTheKeptLevelIsThatSeeds) {
  TempDir scratch;
  ASSERT_FALSE(scratch.path.empty()) << "no scratch folder under " << fs::temp_directory_path();
  std::vector<std::string> judged;
  // Refuses the first two seeds of the day; the file it is shown is the candidate's.
  const DailyJudge judge = [&](const PlayTarget& target, const LevelDoc& doc) {
    DailyJudgement j;
    EXPECT_EQ(target.Name(), "daily:2027-01-11");
    EXPECT_EQ(Read(target.file), WriteLevelFile(doc));
    judged.push_back(Read(target.file));
    j.botTries = 3;
    if (judged.size() <= 2) {
      j.why = judged.size() == 1 ? "gas alone finishes it" : "the bot did not finish it";
      return j;
    }
    j.proved = true;
    j.replay.level = target.Name();
    j.replay.outcome = {true, 21.5, 0, 900};
    return j;
  };
  const DailyProof p = ProveDailyLevel("2027-01-11", judge, scratch.path.string());
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.attempt, 2);
  const int day = *ParseDate("2027-01-11");
  EXPECT_EQ(p.seed, DailyLevelRecipe(day, 2).seed);
  std::string error;
  EXPECT_EQ(p.levelText, GenerateLevelFile(DailyLevelRecipe(day, 2), error));
  ASSERT_EQ(p.attempts.size(), 3u);
  EXPECT_EQ(p.attempts[0].why, "gas alone finishes it");
  EXPECT_FALSE(p.attempts[1].proved);
  EXPECT_TRUE(p.attempts[2].proved);
  EXPECT_EQ(p.botTries, 9);
  // Three different levels were judged, and no candidate file is left behind.
  EXPECT_NE(judged[0], judged[1]);
  EXPECT_NE(judged[1], judged[2]);
  EXPECT_FALSE(fs::exists(scratch.path / "daily" / "2027-01-11.level.json"));

  // Kept: the level, then its run beside it.
  SetDailyFolder(scratch.path / "kept");
  EXPECT_FALSE(DailyIsKept("2027-01-11"));
  ASSERT_TRUE(KeepDailyProof(p, error)) << error;
  EXPECT_TRUE(DailyIsKept("2027-01-11"));
  EXPECT_EQ(Read(DailyLevelPath("2027-01-11")), p.levelText);
  Replay back;
  ASSERT_TRUE(ReadReplayFile(DailyReplayPath("2027-01-11").string(), back, error)) << error;
  EXPECT_EQ(back.outcome.time, 21.5);
  EXPECT_FALSE(DailyIsKept("2027-01-12"));
  // The judge's stand-in run names no level file, so the pair is not sound; one that does is.
  std::string why;
  EXPECT_FALSE(DailyKeptSound("2027-01-11", &why));
  back.levelHash = LevelFileHash(DailyLevelPath("2027-01-11").string(), error);
  back.gameVersion = SKYSTUNT_VERSION;
  ASSERT_TRUE(WriteReplayFile(DailyReplayPath("2027-01-11").string(), back, error)) << error;
  EXPECT_TRUE(DailyKeptSound("2027-01-11", &why)) << why;
  // A proof from another version, or of a first vehicle tuned since, is proved again.
  struct Stale {
    const char* version;
    std::string vehicleHash;
    const char* why;
  } stale[] = {
      {"0.0.1", "", "proved by version 0.0.1"},
      {SKYSTUNT_VERSION, "not the prefab's digest", "vehicle 'Stock' has changed"},
  };
  for (const Stale& st : stale) {
    Replay old = back;
    old.gameVersion = st.version;
    old.vehicleName = "Stock";
    old.vehicleHash = st.vehicleHash;
    ASSERT_TRUE(WriteReplayFile(DailyReplayPath("2027-01-11").string(), old, error)) << error;
    EXPECT_FALSE(DailyKeptSound("2027-01-11", &why)) << st.why;
    EXPECT_NE(why.find(st.why), std::string::npos) << why;
  }
  back.vehicleName = "Stock";
  back.vehicleHash = LevelFileHash(eng::ContentPath("prefabs/vehicles/Stock.prefab.json"), error);
  ASSERT_TRUE(WriteReplayFile(DailyReplayPath("2027-01-11").string(), back, error)) << error;
  EXPECT_TRUE(DailyKeptSound("2027-01-11", &why)) << why;
  // A damaged level, or a level changed under its proof, is made again.
  std::ofstream(DailyLevelPath("2027-01-11"), std::ios::trunc) << "{\"theme\": ";
  EXPECT_FALSE(DailyKeptSound("2027-01-11", &why));
  std::ofstream(DailyLevelPath("2027-01-11"), std::ios::trunc) << p.levelText << " ";
  EXPECT_FALSE(DailyKeptSound("2027-01-11", &why));
  EXPECT_NE(why.find("not a finished run on this level file"), std::string::npos) << why;
}

TEST(DailyProof, ADayWithNoProvedSeedOrABrokenJudgeHasNoLevel) {
  TempDir scratch;
  ASSERT_FALSE(scratch.path.empty()) << "no scratch folder under " << fs::temp_directory_path();
  int calls = 0;
  const DailyProof none = ProveDailyLevel(
      "2027-03-01",
      [&](const PlayTarget&, const LevelDoc&) {
        ++calls;
        DailyJudgement j;
        j.why = "the bot did not finish it";
        return j;
      },
      scratch.path.string());
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(calls, kDailyTries);
  EXPECT_NE(none.error.find("none of the day's"), std::string::npos) << none.error;
  std::string error;
  EXPECT_FALSE(KeepDailyProof(none, error));

  // A judge that cannot even run stops the day at once rather than trying every seed.
  calls = 0;
  const DailyProof broken = ProveDailyLevel(
      "2027-03-01",
      [&](const PlayTarget&, const LevelDoc&) {
        ++calls;
        DailyJudgement j;
        j.fault = "the gameplay scene could not be loaded";
        return j;
      },
      scratch.path.string());
  EXPECT_FALSE(broken.ok);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(broken.error, "the gameplay scene could not be loaded");

  for (const char* bad : {"2027-02-30", "2027-1-02", "tomorrow"}) {
    const DailyProof p = ProveDailyLevel(bad, {}, scratch.path.string());
    EXPECT_FALSE(p.ok);
    EXPECT_NE(p.error.find("is not a date"), std::string::npos) << bad;
  }
}

TEST(DailyStreak, CountsDaysPlayedInARowAndStartsAgainAfterAMissedDay) {
  DailyStreak s;
  EXPECT_EQ(s.Shown(100), 0);
  s.Played(100);
  s.Played(100);  // the same day twice is one day
  EXPECT_EQ(s.Shown(100), 1);
  s.Played(101);
  s.Played(102);
  EXPECT_EQ(s.Shown(102), 3);
  EXPECT_EQ(s.Shown(103), 3);  // not played yet today: the streak still stands
  EXPECT_EQ(s.Shown(104), 0);  // a day missed
  s.Played(105);
  EXPECT_EQ(s.Shown(105), 1);
}

}  // namespace
}  // namespace game
