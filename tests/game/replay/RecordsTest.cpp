/*
 * Turns run times into medals and checks that the best runs survive on disk. The medal test is a
 * plain table over MedalFor. The store tests offer short made-up replays to a RecordStore in a
 * temporary folder, then open a second store on that folder, so what they compare has been through
 * the file. A record also names a replay file under "replays", which is decoded to see which run
 * it holds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/platform/Files.h"
#include "game/replay/Records.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The limits are inclusive multiples of par: with par 20, gold reaches 22 (1.1), silver 27 (1.35)
// and bronze 35 (1.75), and a hundredth of a second more drops to the next medal. An unfinished
// run earns none however fast it was, and so does a finished run against a par of 0.
TEST(Medals, FromParTimes) {
  struct Case {
    bool finished;
    double time, par;
    Medal medal;
  } cases[] = {
      {true, 20.00, 20, Medal::gold},    {true, 22.00, 20, Medal::gold},
      {true, 22.01, 20, Medal::silver},  {true, 27.00, 20, Medal::silver},
      {true, 27.01, 20, Medal::bronze},  {true, 35.00, 20, Medal::bronze},
      {true, 35.01, 20, Medal::none},    {true, 12.00, 20, Medal::gold},
      {false, 10.00, 20, Medal::none},   {true, 10.00, 0, Medal::none},
  };
  for (const Case& c : cases) {
    RunOutcome o;
    o.finished = c.finished;
    o.time = c.time;
    EXPECT_EQ(MedalFor(o, c.par), c.medal) << c.time << " against par " << c.par;
  }
}

class RecordStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes that run side by side out of each
    // other's folders.
    dir = fs::temp_directory_path() / ("skystunt-records-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run may have left a folder under a process id that is now used again, and old
    // records would spoil the test.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The three frames end at 0.06 s whatever the time argument says, so a test sets the recorded
  // time through the outcome alone.
  Replay Run(double time, int deaths, int vehicle = 1) {
    Replay r;
    r.level = "island:01";
    r.vehicle = vehicle;
    r.outcome = {true, time, deaths, 100};
    r.ended = true;
    r.frames.resize(3);
    for (int i = 0; i < 3; ++i) r.frames[std::size_t(i)].frameStart = 0.02 * (i + 1);
    return r;
  }
  fs::path dir;
};

TEST_F(RecordStoreTest, KeepsTheBestTimeAndTheFewestDeathsPerLevelAndVehicle) {
  std::string error;
  {
    RecordStore s(dir);
    EXPECT_TRUE(s.Offer(Run(30, 2), 20, error)) << error;
    EXPECT_FALSE(s.Offer(Run(31, 2), 20, error));         // slower, as many deaths
    EXPECT_TRUE(s.Offer(Run(33, 0), 20, error));          // slower, fewer deaths
    // The record now mixes two runs: the time 21 comes from this one, the 0 deaths from the run of
    // 33 s.
    EXPECT_TRUE(s.Offer(Run(21, 1), 20, error));          // faster
    EXPECT_TRUE(s.Offer(Run(40, 3, 2), 20, error));       // another vehicle
    Replay unfinished = Run(5, 0);
    unfinished.outcome.finished = false;
    EXPECT_FALSE(s.Offer(unfinished, 20, error));
  }
  RecordStore again(dir);  // read back from the file
  const RunRecord* r = again.Find("island:01", 1);
  ASSERT_NE(r, nullptr);
  EXPECT_DOUBLE_EQ(r->bestTime, 21);
  EXPECT_EQ(r->fewestDeaths, 0);
  EXPECT_EQ(r->medal, "gold");
  EXPECT_TRUE(fs::exists(dir / "replays" / r->replay));
  Replay best;
  ASSERT_TRUE(ReadReplayFile((dir / "replays" / r->replay).string(), best, error)) << error;
  // The stored replay belongs to the fastest run, not to the one with the fewest deaths.
  EXPECT_DOUBLE_EQ(best.outcome.time, 21);
  ASSERT_NE(again.Find("island:01", 2), nullptr);
  // 40 s against par 20 is beyond the bronze limit of 35, yet the run is still recorded.
  EXPECT_EQ(again.Find("island:01", 2)->medal, "none");
  EXPECT_EQ(again.Find("island:02", 1), nullptr);
}

TEST_F(RecordStoreTest, ADamagedFileIsSetAsideAndRecordsStartAfresh) {
  // The damage goes from text that is no JSON, through values of the wrong type, to a well-formed
  // record whose replay name climbs out of the folder.
  const char* damaged[] = {"{not json", "{\"levels\": 5}",
                           "{\"levels\": {\"island:01\": {\"1\": {\"bestTime\": \"fast\"}}}}",
                           "{\"levels\": {\"island:01\": {\"1\": {\"bestTime\": 1, \"fewestDeaths\": 0, "
                           "\"medal\": \"gold\", \"replay\": \"../../SavedGame.json\"}}}}"};
  for (const char* text : damaged) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "Records.json") << text;
    RecordStore s(dir);
    EXPECT_FALSE(s.damagedNotice().empty()) << text;
    EXPECT_EQ(s.Find("island:01", 1), nullptr);
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("Records.json.damaged-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1) << text;
    std::string error;
    EXPECT_TRUE(s.Offer(Run(25, 0), 20, error)) << error;
    // 25 s lies between 22 and 27, hence silver. A new store reads it, which shows that the file
    // was written again after the damaged one was moved.
    EXPECT_EQ(RecordStore(dir).Find("island:01", 1)->medal, "silver");
  }
}

}  // namespace
}  // namespace game
