#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include "engine/platform/Files.h"
#include "engine/platform/internal/FileFaults.h"
#include "game/core/DailyStore.h"
#include "game/replay/LevelSession.h"
#include "game/replay/Records.h"

namespace game {
namespace {

namespace fs = std::filesystem;

TEST(Medals, FromParTimes) {
  struct Case {
    bool finished;
    double time, par;
    Medal medal;
  } cases[] = {
      {true, 20.00, 20, Medal::gold},
      {true, 22.00, 20, Medal::gold},
      {true, 22.01, 20, Medal::silver},
      {true, 27.00, 20, Medal::silver},
      {true, 27.01, 20, Medal::bronze},
      {true, 35.00, 20, Medal::bronze},
      {true, 35.01, 20, Medal::none},
      {true, 12.00, 20, Medal::gold},
      {false, 10.00, 20, Medal::none},
      {true, 10.00, 0, Medal::none},
      // A par that is not round: the limits 14.707, 18.0495 and 23.3975 fall between
      // hundredths, and a run a hundredth past one is not inside it.
      {true, 14.70, 13.37, Medal::gold},
      {true, 14.71, 13.37, Medal::silver},
      {true, 18.04, 13.37, Medal::silver},
      {true, 18.05, 13.37, Medal::bronze},
      {true, 23.39, 13.37, Medal::bronze},
      {true, 23.40, 13.37, Medal::none},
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
    dir = fs::temp_directory_path() /
          ("skystunt-records-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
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
    EXPECT_FALSE(s.Offer(Run(31, 2), 20, error));    // slower, as many deaths
    EXPECT_TRUE(s.Offer(Run(33, 0), 20, error));     // slower, fewer deaths
    EXPECT_TRUE(s.Offer(Run(21, 1), 20, error));     // faster
    EXPECT_TRUE(s.Offer(Run(40, 3, 2), 20, error));  // another vehicle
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
  EXPECT_DOUBLE_EQ(best.outcome.time, 21);
  ASSERT_NE(again.Find("island:01", 2), nullptr);
  EXPECT_EQ(again.Find("island:01", 2)->medal, "none");
  EXPECT_EQ(again.Find("island:02", 1), nullptr);
}

// A time the level does not allow (under 40 % of par, or none at all) is refused with the
// reason and nothing is written.
TEST_F(RecordStoreTest, ATimeBelowWhatTheLevelAllowsIsRefused) {
  RecordStore s(dir);
  std::string error;
  EXPECT_FALSE(s.Offer(Run(7.99, 0), 20, error));
  EXPECT_NE(error.find("below what the level allows (8.00 s"), std::string::npos) << error;
  EXPECT_FALSE(s.Offer(Run(0, 0), 20, error));
  EXPECT_NE(error.find("no time"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir / "Records.json"));
  EXPECT_FALSE(fs::exists(dir / "replays"));
  EXPECT_TRUE(s.Offer(Run(8.0, 0), 20, error)) << error;
}

// Each best run's replay has a name of its own: the record is moved to the new one in one
// write and the old one goes after; what an interrupted run strands is removed at start.
TEST_F(RecordStoreTest, ANewBestGetsItsOwnReplayAndStrandedFilesGoAtStart) {
  std::string error;
  RecordStore s(dir);
  Replay first = Run(30, 0), second = Run(25, 0);
  first.stateDigest = "aaaaaaaaaaaaaaaa";
  second.stateDigest = "bbbbbbbbbbbbbbbb";
  int tracks = 0;
  const auto track = [&](const fs::path& p, std::string&) {
    ++tracks;
    std::ofstream(p) << "track";
    return true;
  };
  ASSERT_TRUE(s.Offer(first, 20, error, track)) << error;
  const std::string firstName = s.Find("island:01", 1)->replay;
  ASSERT_TRUE(s.Offer(second, 20, error, track)) << error;
  const std::string secondName = s.Find("island:01", 1)->replay;
  EXPECT_NE(firstName, secondName);
  EXPECT_FALSE(fs::exists(dir / "replays" / firstName)) << "the replaced replay goes";
  EXPECT_TRUE(fs::exists(dir / "replays" / secondName));
  EXPECT_TRUE(fs::exists((dir / "replays" / secondName).replace_extension(".poses")));
  EXPECT_EQ(tracks, 2);
  // As a kill leaves them: a replay written but never named, a temporary, a run waiting
  // for its check (which stays for it).
  for (const char* stray : {"island-01-v1-cccccccccccc.replay", "island-01-v1-cccccccccccc.poses",
                            "x.replay.tmp-0123", "pending.replay"})
    std::ofstream(dir / "replays" / stray) << "x";
  std::ofstream(dir / "Records.json.tmp-0123") << "{";
  EXPECT_EQ(RecordStore::RemoveLeftovers(dir), 4);
  EXPECT_TRUE(fs::exists(dir / "replays" / secondName));
  EXPECT_TRUE(fs::exists(dir / "replays" / "pending.replay"));
  EXPECT_EQ(RecordStore(dir).Find("island:01", 1)->bestTime, 25);
}

// The last step of keeping a record, switching Records.json to the new pair, fails (a full
// disk, a folder made read-only meanwhile): the error comes back for the panel, the old record
// and its files stay whole, and the new pair leaves nothing behind.
TEST_F(RecordStoreTest, AFailedRecordsWriteKeepsTheOldPairAndLeavesNothing) {
  std::string error;
  RecordStore s(dir);
  Replay first = Run(30, 0), second = Run(25, 0);
  first.stateDigest = "aaaaaaaaaaaaaaaa";
  second.stateDigest = "bbbbbbbbbbbbbbbb";
  const auto track = [](const fs::path& p, std::string&) {
    std::ofstream(p) << "track";
    return true;
  };
  ASSERT_TRUE(s.Offer(first, 20, error, track)) << error;
  const std::string kept = s.Find("island:01", 1)->replay;
  std::string before;
  {
    std::ifstream in(dir / "Records.json");
    before.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // 1: the new replay is written, then Records.json fails; 0: the replay fails already.
  for (const int writesThatWork : {1, 0}) {
    error.clear();
    eng::internal::FailAtomicWritesAfter(writesThatWork);
    const bool offered = s.Offer(second, 20, error, track);
    eng::internal::FailAtomicWritesAfter(-1);
    EXPECT_FALSE(offered) << writesThatWork;
    EXPECT_NE(error.find("could not"), std::string::npos) << error;
    EXPECT_EQ(s.Find("island:01", 1)->bestTime, 30) << "the store in memory is unchanged too";
    std::ifstream in(dir / "Records.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              before);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir / "replays"))
      files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{fs::path(kept).replace_extension(".poses").string(),
                                               kept}));
  }
  // Once writes work again the same run is kept.
  ASSERT_TRUE(s.Offer(second, 20, error, track)) << error;
  EXPECT_EQ(RecordStore(dir).Find("island:01", 1)->bestTime, 25);
}

TEST_F(RecordStoreTest, ADamagedFileIsSetAsideAndRecordsStartAfresh) {
  const char* damaged[] = {
      "{not json", "{\"levels\": 5}",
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
    EXPECT_EQ(RecordStore(dir).Find("island:01", 1)->medal, "silver");
  }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Par replays beside a level, one per vehicle the bot finished with: each vehicle's medal is
// judged against its own par; a vehicle without one against the fastest of the others.
TEST_F(RecordStoreTest, EachVehicleIsJudgedAgainstItsOwnPar) {
  const fs::path level = dir / "07.level.json";
  std::ofstream(level) << "{}";
  std::string error;
  const struct {
    int vehicle;
    double par;
  } pars[] = {{1, 30.0}, {3, 24.0}, {5, 40.0}};
  for (const auto& p : pars)
    ASSERT_TRUE(
        WriteReplayFile(ParReplayPath(level, p.vehicle).string(), Run(p.par, 0, p.vehicle), error))
        << error;
  EXPECT_EQ(ParReplayPath(level, 1).filename(), "07.replay");
  EXPECT_EQ(ParReplayPath(level, 3).filename(), "07.v3.replay");
  ASSERT_EQ(ParReplays(level).size(), 3u);

  const struct {
    int vehicle;
    double time;
    double par;
    Medal medal;
  } cases[] = {
      {1, 32.0, 30.0, Medal::gold},    // within 10 % of its own par
      {3, 32.0, 24.0, Medal::silver},  // the same time is slow for the faster car
      {5, 32.0, 40.0, Medal::gold},    // and quick for the slower one
      {2, 26.0, 24.0, Medal::gold},    // no par of its own: held to the fastest (vehicle 3's)
      {2, 32.0, 24.0, Medal::silver},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("vehicle " + std::to_string(c.vehicle));
    const auto par = ParTime(level, c.vehicle);
    ASSERT_TRUE(par);
    EXPECT_DOUBLE_EQ(*par, c.par);
    RunOutcome o;
    o.finished = true;
    o.time = c.time;
    EXPECT_EQ(MedalFor(o, *par), c.medal);
  }

  // The store keeps the medal each vehicle earned against its own par.
  RecordStore store(dir);
  ASSERT_TRUE(store.Offer(Run(32.0, 0, 3), *ParTime(level, 3), error)) << error;
  ASSERT_TRUE(store.Offer(Run(32.0, 0, 5), *ParTime(level, 5), error)) << error;
  EXPECT_EQ(store.Find("island:01", 3)->medal, "silver");
  EXPECT_EQ(store.Find("island:01", 5)->medal, "gold");

  // No finishing par anywhere: no par at all.
  const fs::path bare = dir / "08.level.json";
  std::ofstream(bare) << "{}";
  EXPECT_FALSE(ParTime(bare, 1));
}

// A day's record stands for the level file it was made on. Once the day is proved again as
// another level its best is hidden (a record from before digests were kept included), a run
// made on the old file is refused, and the first run on the new one starts the record afresh,
// slower or not; another day's record is untouched.
TEST_F(RecordStoreTest, ADayProvedAgainAsAnotherLevelStartsItsRecordAfresh) {
  const fs::path savedFolder = DailyFolder();
  SetDailyFolder(dir / "daily");
  fs::create_directories(dir / "daily");
  auto keepLevel = [&](const std::string& date, const std::string& text) {
    std::string error;
    EXPECT_TRUE(eng::WriteFileAtomic(DailyLevelPath(date), text));
    return LevelFileHash(DailyLevelPath(date).string(), error);
  };
  auto dayRun = [&](const std::string& date, double time, const std::string& hash) {
    Replay r = Run(time, 0);
    r.level = "daily:" + date;
    r.levelHash = hash;
    return r;
  };
  const std::string first = keepLevel("2027-01-04", "{\"level\": \"first\"}\n");
  const std::string other = keepLevel("2027-01-05", "{\"level\": \"other\"}\n");
  std::string error;
  {
    RecordStore s(dir);
    ASSERT_TRUE(s.Offer(dayRun("2027-01-04", 20, first), 20, error)) << error;
    ASSERT_TRUE(s.Offer(dayRun("2027-01-05", 25, other), 20, error)) << error;
  }
  // As an older game wrote it: no digests in Records.json.
  nlohmann::json file = nlohmann::json::parse(*eng::ReadTextFile(dir / "Records.json"));
  for (auto& level : file["levels"])
    for (auto& record : level) record.erase("levelHash");
  ASSERT_TRUE(eng::WriteFileAtomic(dir / "Records.json", file.dump()));
  std::string oldReplay;
  {
    // The record lives in its store: kept open while it is read.
    const RecordStore old(dir);
    const RunRecord* before = old.Find("daily:2027-01-04", 1);
    ASSERT_NE(before, nullptr);
    oldReplay = before->replay;
  }

  const std::string second = keepLevel("2027-01-04", "{\"level\": \"second\"}\n");
  ASSERT_NE(first, second);
  RecordStore s(dir);
  EXPECT_EQ(s.Find("daily:2027-01-04", 1), nullptr);
  EXPECT_FALSE(s.Offer(dayRun("2027-01-04", 10, first), 20, error));
  EXPECT_NE(error.find("another level"), std::string::npos) << error;
  error.clear();
  EXPECT_TRUE(s.Offer(dayRun("2027-01-04", 30, second), 20, error)) << error;
  const RecordStore again(dir);
  const RunRecord* now = again.Find("daily:2027-01-04", 1);
  ASSERT_NE(now, nullptr);
  EXPECT_DOUBLE_EQ(now->bestTime, 30);
  EXPECT_EQ(now->levelHash, second);
  EXPECT_FALSE(fs::exists(dir / "replays" / oldReplay));
  ASSERT_NE(again.Find("daily:2027-01-05", 1), nullptr);
  EXPECT_DOUBLE_EQ(again.Find("daily:2027-01-05", 1)->bestTime, 25);
  SetDailyFolder(savedFolder);
}

}  // namespace
}  // namespace game
