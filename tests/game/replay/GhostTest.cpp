#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/platform/Files.h"
#include "game/replay/Ghost.h"
#include "game/replay/PoseTrack.h"

namespace game {
namespace {

namespace fs = std::filesystem;

const eng::Quat kTurned = glm::angleAxis(glm::radians(90.0f), eng::Vec3(0, 0, 1));

// The first second moves and turns at once while the second only moves along x, so position and
// rotation can be told apart when one is blended wrongly.
PoseTrack TwoSecondTrack() {
  PoseTrack t;
  t.Add(0.0, {0, 0, 0}, eng::Quat(1, 0, 0, 0));
  t.Add(1.0, {10, 2, 0}, kTurned);
  t.Add(2.0, {20, 2, 0}, kTurned);
  return t;
}

// Between samples the pose is blended by the share of time passed: 0.25 s is a quarter of the
// first leg, giving x 2.5, y 0.5 and 22.5 degrees. Times before the first or after the last sample
// hold the end pose.
TEST(PoseTrack, PoseAtTimeBetweenAndBeyondTheSamples) {
  const PoseTrack track = TwoSecondTrack();
  struct Case {
    double t;
    eng::Vec3 position;
    float degrees;  // about z
  } cases[] = {
      {-1.0, {0, 0, 0}, 0},  {0.0, {0, 0, 0}, 0},   {0.25, {2.5f, 0.5f, 0}, 22.5f},
      {0.5, {5, 1, 0}, 45},  {1.0, {10, 2, 0}, 90}, {1.75, {17.5f, 2, 0}, 90},
      {2.0, {20, 2, 0}, 90}, {9.0, {20, 2, 0}, 90},
  };
  for (const Case& c : cases) {
    const PoseSample s = track.At(c.t);
    EXPECT_NEAR(glm::distance(s.position, c.position), 0, 1e-4) << "at " << c.t;
    EXPECT_NEAR(glm::degrees(glm::angle(s.rotation)), c.degrees, 0.01) << "at " << c.t;
  }
  // A track without samples must still answer, with the origin, rather than read a sample that is
  // not there.
  EXPECT_EQ(PoseTrack().At(1).position, eng::Vec3(0));
}

TEST(PoseTrack, StandingStillKeepsTheEndsOfTheStretch) {
  PoseTrack t;
  // Adds 101 equal poses from 0 to 2 s, of which only the first and the last remain; the moved
  // pose at 2.02 makes three.
  for (int i = 0; i <= 100; ++i) t.Add(i * 0.02, {1, 2, 3}, kTurned);
  t.Add(2.02, {2, 2, 3}, kTurned);
  ASSERT_EQ(t.samples().size(), 3u);
  EXPECT_EQ(t.At(1.3).position, eng::Vec3(1, 2, 3));
  // This is why the end of the stretch is kept. Blending straight from 0 to 2.02 s would already
  // give about 1.995 here, a slow drift instead of a car standing still until 2 s.
  EXPECT_NEAR(t.At(2.01).position.x, 1.5f, 1e-4);
}

class PoseFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs out of each other's folders. The folder is
    // emptied first in case an earlier run left files under the same name.
    dir = fs::temp_directory_path() /
          ("skystunt-ghost-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Reads at most 1 MiB, and the file must exist, because the optional text is dereferenced
  // unchecked.
  std::string Bytes(const fs::path& p) { return *eng::ReadWholeFile(p, 1 << 20).text; }
  void Write(const fs::path& p, const std::string& b) {
    fs::create_directories(p.parent_path());
    // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before the next read.
    std::ofstream(p, std::ios::binary) << b;
  }
  fs::path dir;
};

TEST_F(PoseFiles, RoundTripKeepsEverySample) {
  const PoseTrack track = TwoSecondTrack();
  std::string error;
  ASSERT_TRUE(WritePoseTrack((dir / "a.poses").string(), track, error)) << error;
  PoseTrack back;
  ASSERT_TRUE(ReadPoseTrack((dir / "a.poses").string(), back, error)) << error;
  ASSERT_EQ(back.samples().size(), 3u);
  EXPECT_EQ(back.At(0.5).position, track.At(0.5).position);
  // Eleven bytes of header, four for the count and 32 for each sample: 111 in all.
  EXPECT_EQ(fs::file_size(dir / "a.poses"), 11u + 4 + 3 * 32);
}

TEST_F(PoseFiles, DamagedTracksAreRefusedWithTheReason) {
  std::string error;
  ASSERT_TRUE(WritePoseTrack((dir / "good.poses").string(), TwoSecondTrack(), error));
  const std::string good = Bytes(dir / "good.poses");
  // Overwrites one float in a copy of the good file. Samples start at byte 15, after header and
  // count, and hold eight floats: field 0 is the time and the rotation starts at field 4. So at(2,
  // 0, 0.5f) puts the third sample before the second one's 1.0 s, and clearing field 4 of the
  // first sample, the 1 of its identity rotation, leaves a rotation of zeros.
  auto at = [&](std::size_t sample, std::size_t field, float v) {
    std::string b = good;
    std::memcpy(b.data() + 15 + sample * 32 + field * 4, &v, 4);
    return b;
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "not a pose track"},
      {"other file", "SKYREPLAY 1\n....", "not a pose track"},
      {"cut short", good.substr(0, good.size() - 5), "bytes, not the"},
      {"longer", good + "x", "bytes, not the"},
      {"no samples", good.substr(0, 11) + std::string(4, '\0'), "holds 0 samples"},
      {"not a number", at(1, 2, NAN), "sample 1 is not a number"},
      {"back in time", at(2, 0, 0.5f), "sample 2 goes back in time"},
      {"no rotation", at(0, 4, 0.0f), "sample 0 has no rotation"},
  };
  for (const Case& c : cases) {
    Write(dir / "bad.poses", c.bytes);
    // Filled beforehand, so that a failed read which cleared or partly replaced the track would
    // change the count of three.
    PoseTrack out = TwoSecondTrack();
    error.clear();
    EXPECT_FALSE(ReadPoseTrack((dir / "bad.poses").string(), out, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(out.samples().size(), 3u) << c.name << ": the track read into is left alone";
  }
  EXPECT_FALSE(
      ReadPoseTrack((dir / "missing.poses").string(), *std::make_unique<PoseTrack>(), error));
  EXPECT_NE(error.find("no such file"), std::string::npos);
}

TEST_F(PoseFiles, TheBestRunsTrackComesBeforeTheParRuns) {
  const fs::path level = dir / "levels" / "01.level.json";
  Write(level, "{}");
  const fs::path root = dir / "data";
  // No par replay and no record: nothing to follow.
  EXPECT_TRUE(FindGhostSource(root, "island:01", 1, level).track.empty());

  Write(dir / "levels" / "01.replay", "par run");
  const GhostSource par = FindGhostSource(root, "island:01", 1, level);
  EXPECT_EQ(par.parReplay, dir / "levels" / "01.replay");
  EXPECT_EQ(par.track.parent_path(), root / "cache");
  // Named by the par replay's bytes: a new par run gets a track of its own.
  Write(dir / "levels" / "01.replay", "another par run");
  EXPECT_NE(FindGhostSource(root, "island:01", 1, level).track, par.track);

  Write(root / "Records.json",
        R"({"version":1,"levels":{"island:01":{"2":{"bestTime":9,"fewestDeaths":0,"coins":0,)"
        R"("medal":"gold","replay":"island-01-v2.replay"}}}})");
  // A record whose track is not there yet leaves the par run's.
  EXPECT_FALSE(FindGhostSource(root, "island:01", 2, level).parReplay.empty());
  Write(root / "replays" / "island-01-v2.poses", "x");
  const GhostSource mine = FindGhostSource(root, "island:01", 2, level);
  EXPECT_EQ(mine.track, root / "replays" / "island-01-v2.poses");
  EXPECT_TRUE(mine.parReplay.empty());
  // Another vehicle has no record of its own.
  EXPECT_FALSE(FindGhostSource(root, "island:01", 1, level).parReplay.empty());

  // The par run is the vehicle's own when the bot finished with it, else the first vehicle's.
  Write(dir / "levels" / "01.v3.replay", "vehicle 3's par run");
  EXPECT_EQ(FindGhostSource(root, "island:01", 3, level).parReplay,
            dir / "levels" / "01.v3.replay");
  EXPECT_EQ(FindGhostSource(root, "island:01", 4, level).parReplay, dir / "levels" / "01.replay");
}

}  // namespace
}  // namespace game
