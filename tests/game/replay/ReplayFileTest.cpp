#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/replay/LevelSession.h"
#include "game/replay/Replay.h"

namespace game {
namespace {

// Builds 400 frames, nearly all of them without input, with one kind of input on each of a few
// chosen frames. An encoder that loses or shifts one kind therefore fails at a frame number that
// tells which.
Replay Sample(bool manualClock) {
  Replay r;
  r.gameVersion = "0.1.0";
  r.level = "island:02";
  r.levelHash = "ab12";
  r.vehicle = 2;
  r.paint = 3;
  r.seed = 99;
  r.outcome = {true, 31.5, 1, 240};
  r.stateDigest = "cd34";
  double t = 0;
  // With the real clock the steps differ by a few nanoseconds, and frame 50 adds a third of a
  // second, so neither a constant step nor a step stored as float can reproduce the times.
  for (int i = 0; i < 400; ++i) {
    ReplayFrame f;
    // A manual clock reads n * step; a real one drifts (some deltas are not floats).
    t = manualClock ? double(i + 1) * 0.02 : t + 0.016 + (i % 7) * 1e-9 + (i == 50 ? 1.0 / 3 : 0);
    f.frameStart = t;
    if (i == 10) f.input.keys = {{"up", true}, {"q", true}};
    // A frame lists key changes, not the keys held: this one releases "q" and says nothing about
    // "up", which stays down.
    if (i == 11) f.input.keys = {{"q", false}};
    if (i == 20) f.input.axes = {{"Vertical", -0.25f}};
    if (i == 30) {
      f.input.pointerMoved = true;
      f.input.pointer = {640.5f, 100};
      f.input.samples = {{{640.5f, 100}, true, 0}, {{900, 80}, true, 2}};
      f.input.buttons = {{0, true}, {1, false}};
      f.input.touchCount = 2;
      // The accented letter takes more than one byte in UTF-8, so a text length counted in
      // characters would show up here.
      f.input.text = "hé";
    }
    if (i == 40) f.clicks = {"GameplayCanvas/InstructionPanel/Box/Play"};
    if (i == 41) f.focus = false;
    r.frames.push_back(f);
  }
  return r;
}

// The ASSERT lines return from this helper only, so the calling test goes on after a mismatch.
// They guard the loops below, which index both replays with the sizes of the first.
void ExpectSame(const Replay& a, const Replay& b) {
  EXPECT_EQ(a.level, b.level);
  EXPECT_EQ(a.levelHash, b.levelHash);
  EXPECT_EQ(a.vehicle, b.vehicle);
  EXPECT_EQ(a.paint, b.paint);
  EXPECT_EQ(a.seed, b.seed);
  EXPECT_EQ(a.outcome, b.outcome);
  EXPECT_EQ(a.stateDigest, b.stateDigest);
  ASSERT_EQ(a.frames.size(), b.frames.size());
  for (std::size_t i = 0; i < a.frames.size(); ++i) {
    const ReplayFrame &x = a.frames[i], &y = b.frames[i];
    // Exact equality is intended, as a tolerance would hide a time that was rounded on its way
    // through the file.
    ASSERT_EQ(x.frameStart, y.frameStart) << "frame " << i;  // bit for bit
    EXPECT_EQ(x.input.keys, y.input.keys) << i;
    EXPECT_EQ(x.input.axes, y.input.axes) << i;
    EXPECT_EQ(x.input.buttons, y.input.buttons) << i;
    EXPECT_EQ(x.input.pointerMoved, y.input.pointerMoved) << i;
    EXPECT_EQ(x.input.pointer, y.input.pointer) << i;
    ASSERT_EQ(x.input.samples.size(), y.input.samples.size()) << i;
    for (std::size_t s = 0; s < x.input.samples.size(); ++s) {
      EXPECT_EQ(x.input.samples[s].position, y.input.samples[s].position);
      EXPECT_EQ(x.input.samples[s].down, y.input.samples[s].down);
      EXPECT_EQ(x.input.samples[s].id, y.input.samples[s].id);
    }
    EXPECT_EQ(x.input.touchCount, y.input.touchCount) << i;
    EXPECT_EQ(x.input.text, y.input.text) << i;
    EXPECT_EQ(x.clicks, y.clicks) << i;
    EXPECT_EQ(x.focus, y.focus) << i;
  }
}

TEST(ReplayFile, RoundTripsEveryKindOfInputAndBothClocks) {
  // Both clocks are needed because regular and irregular frame times put different demands on the
  // encoding of time.
  for (bool manual : {true, false}) {
    SCOPED_TRACE(manual ? "manual clock" : "real clock");
    const Replay r = Sample(manual);
    const std::string bytes = EncodeReplay(r);
    Replay back;
    std::string error;
    ASSERT_TRUE(DecodeReplay(bytes, back, error)) << error;
    ExpectSame(r, back);
  }
}

TEST(ReplayFile, QuietFramesCostAlmostNothing) {
  // A minute at 50 frames a second with a key change every second.
  Replay r = Sample(true);
  // Only the header fields of the sample are kept, so the size measured is that of the header plus
  // the frames built here.
  r.frames.clear();
  for (int i = 0; i < 3000; ++i) {
    ReplayFrame f;
    f.frameStart = double(i + 1) * 0.02;
    if (i % 50 == 0) f.input.keys = {{i % 100 ? "e" : "q", (i / 50) % 2 == 0}};
    r.frames.push_back(f);
  }
  // 3000 frames in under 2000 bytes is less than one byte a frame, header included, so frames
  // without input cannot each have bytes of their own. Only 60 of the frames (3000 / 50) carry a
  // key entry.
  EXPECT_LT(EncodeReplay(r).size(), 2000u);
}

TEST(ReplayFile, DamagedFilesAreRefusedWithAReason) {
  const std::string good = EncodeReplay(Sample(false));
  const std::string header = good.substr(0, good.find('\n', 12) + 1);
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"empty", "", "not a replay"},
      {"another file", "{\"Coins\": 5}\n", "not a replay"},
      {"header cut", good.substr(0, 20), "cut short"},
      {"header not JSON", "SKYREPLAY 1\n{nope\n", "header is damaged"},
      {"header missing a member", "SKYREPLAY 1\n{\"level\":\"island:01\"}\n", "header is damaged"},
      {"a number beyond a double", "SKYREPLAY 1\n{\"level\": 1e400}\n",
       "header is damaged: number overflow parsing '1e400'"},
      {"frames cut short", good.substr(0, good.size() - 7), "frames are damaged"},
      {"no frames", header, "frames are damaged"},
      {"trailing junk", good + "\x05\x05\x05", "frames are damaged"},
  };
  for (const Case& c : cases) {
    Replay r;
    std::string error;
    EXPECT_FALSE(DecodeReplay(c.bytes, r, error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
}

// Header values the game itself could never record are refused at the door, each naming its
// field: a clock that would stall the fixed-step loop or lose the run's time in rounding, a
// screen the layout cannot hold, numbers that would wrap.
TEST(ReplayFile, CraftedHeadersAreRefused) {
  const std::string good = EncodeReplay(Sample(false));
  const std::size_t eol = good.find('\n', 12);
  const nlohmann::json header = nlohmann::json::parse(good.substr(12, eol - 12));
  const struct {
    const char* pointer;
    nlohmann::json value;
    const char* says;
  } cases[] = {
      {"/screen/0", 1e39, "screen.0 1e+39 is beyond"},
      {"/screen/1", 0, "screen height 0 is outside"},
      {"/origin/timeScale", 1e39, "origin.timeScale 1e+39 is beyond"},
      {"/origin/timeScale", 0.25, "origin.timeScale 0.25 is neither 0 nor 1"},
      {"/origin/fixedAccumulator", 1e6, "origin.fixedAccumulator 1e+06 is outside"},
      {"/origin/time", 1e17, "origin.time 1e+17 is outside"},
      {"/origin/time", -1, "origin.time -1 is outside"},
      {"/origin/frameCount", -5, "origin.frameCount -5 is outside"},
      {"/vehicle", 4294967297ull, "vehicle 4294967297 is not a whole number"},
      {"/vehicle", 0, "vehicle 0 is outside"},
      {"/seed", -1, "seed -1 is not a whole number"},
      {"/outcome/time", -3.0, "outcome.time -3 is outside"},
      {"/outcome/coins", 2.5, "outcome.coins 2.5 is not a whole number"},
      {"/frames", 1e30, "frames 1e+30 is not a whole number"},
  };
  for (const auto& c : cases) {
    nlohmann::json h = header;
    if (!h.contains("origin"))
      h["origin"] = {{"time", 0},      {"unscaledTime", 0},
                     {"realtime", 0},  {"fixedAccumulator", 0},
                     {"timeScale", 1}, {"frameCount", 0}};
    h[nlohmann::json::json_pointer(c.pointer)] = c.value;
    Replay r;
    std::string error;
    EXPECT_FALSE(DecodeReplay(good.substr(0, 12) + h.dump() + good.substr(eol), r, error))
        << c.pointer;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.pointer << ": " << error;
  }
}

TEST(ReplayFile, RefusesAnotherVehicleLevelOrLevelFile) {
  Replay r = Sample(true);
  SessionSetup s;
  // The lambda gives the parser an error string of its own inside the assertion. The target must
  // parse, since the checks below compare against its level.
  ASSERT_TRUE([&] {
    std::string e;
    return ParsePlayTarget("island:2", s.target, e);
  }());
  s.vehicle = 2;
  std::string error;
  EXPECT_TRUE(CheckReplayMatches(r, s, "ab12", error)) << error;
  // Each refusal changes one thing from the matching setup of island:02, vehicle 2 and hash
  // "ab12". That is why the vehicle goes back to 2 before the level is changed.
  EXPECT_FALSE(CheckReplayMatches(r, s, "ffff", error));
  EXPECT_NE(error.find("has changed"), std::string::npos) << error;
  s.vehicle = 1;
  EXPECT_FALSE(CheckReplayMatches(r, s, "ab12", error));
  EXPECT_NE(error.find("vehicle 2, not vehicle 1"), std::string::npos) << error;
  s.vehicle = 2;
  s.target.level = 3;
  EXPECT_FALSE(CheckReplayMatches(r, s, "ab12", error));
  EXPECT_NE(error.find("island:02, not island:03"), std::string::npos) << error;
}

TEST(PlayTarget, ParsesModeAndLevel) {
  struct Case {
    const char* text;
    bool ok;
    const char* name;
  } cases[] = {{"island:1", true, "island:01"},
               {"fixture:01", true, "fixture:01"},
               {"desert:10", true, "desert:10"},
               {"island", false, ""},
               {"island:0", false, ""},
               {"island:100", false, ""},
               {"../x:1", false, ""},
               {":1", false, ""},
               {"island:1a", false, ""}};
  for (const Case& c : cases) {
    PlayTarget t;
    std::string error;
    EXPECT_EQ(ParsePlayTarget(c.text, t, error), c.ok) << c.text;
    if (c.ok)
      EXPECT_EQ(t.Name(), c.name);
    else
      EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace game
