#pragma once
// Input replays: every frame's clock reading and the input the game read in it, with what
// the run was (level, level file digest, vehicle, paint, seed, game version) and how it
// ended. Playing one feeds the same frames through the clock and the input system, so the
// run repeats bit for bit.
//
// File: "SKYREPLAY 1\n", a JSON header line, then the frames in a compact binary stream
// (runs of quiet frames counted, clock steps kept as float deltas when that is exact).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace game {

struct ReplayFrame {
  double frameStart = 0;            // the clock's reading at the start of the frame
  eng::PendingInput input;          // what that frame's poll applied
  std::vector<std::string> clicks;  // object paths clicked directly before the frame (scripts)
  bool focus = true;                // the window had the focus
};

struct RunOutcome {
  bool finished = false;
  double time = 0;  // game seconds from the start to the decision
  int deaths = 0;
  int coins = 0;  // coins the run paid
  bool operator==(const RunOutcome&) const = default;
};

struct Replay {
  std::string gameVersion;
  std::string level;        // "island:01"
  std::string levelHash;    // SHA-256 of the level file's bytes
  int vehicle = 1;          // 1-based, as the command line takes it
  std::string vehicleName;  // the vehicle's object in the gameplay scene ("Stock")
  std::string vehicleHash;  // SHA-256 of its prefab file; empty when it has none
  int paint = 1;
  std::uint32_t seed = 0;
  float screenWidth = 1280, screenHeight = 720;
  RunOutcome outcome;
  bool ended = true;        // the run reached its result panel (else it was cut off)
  std::string stateDigest;  // SHA-256 of the end state
  // The engine's clock just before the first frame. Every level starts on a restarted clock,
  // so this is all zero; a replay that holds anything else (an older version's, an edited
  // one) is refused rather than played from its own numbers.
  struct Origin {
    double time = 0, unscaledTime = 0, realtime = 0, fixedAccumulator = 0;
    float timeScale = 1;
    std::int64_t frameCount = 0;
    bool operator==(const Origin&) const = default;
  } origin;
  std::vector<ReplayFrame> frames;
};

// Empty when every header value is one this game can record; else which field is not and why.
// The clock's origin, the screen, the outcome and each frame's reading are bounded, so that a
// crafted header cannot stall the fixed-step loop, lose the run's time in rounding or keep a
// screen the layout cannot hold.
std::string CheckReplayHeader(const Replay& r);

std::string EncodeReplay(const Replay& r);
// False with `error` naming what is wrong (not a replay, damaged, cut short, a header value
// out of bounds).
bool DecodeReplay(const std::string& bytes, Replay& out, std::string& error);

bool WriteReplayFile(const std::string& path, const Replay& r, std::string& error);
// Read through the capped reader: a folder, a pipe, a device or an oversized file is refused.
bool ReadReplayFile(const std::string& path, Replay& out, std::string& error);

// "finished in 43.12 s, 0 deaths, 150 coins" / "failed after ..."
std::string DescribeOutcome(const RunOutcome& o);

}  // namespace game
