#pragma once
// The bot: drives a level through the same input as a player (the throttle axis and the tilt
// keys, a press on the start button) from what a player sees (the car's speed and pitch, the
// track under and ahead of it). The simulation is deterministic, so it searches: each try is
// a fresh run that repeats the kept plan, and after the spot where the last best try failed it
// tries other throttle and tilt choices; the best try's plan is kept and the search goes on
// from there. When one spot will not yield, it accepts a respawn at the checkpoint (a lost
// life) and goes on. Its winning run is a replay like any player's.

#include <cstdint>
#include <functional>
#include <string>

#include "game/replay/Replay.h"

namespace eng {
class Engine;
}

namespace game {

class LevelSession;

// Gives the bot a fresh run of the level: the engine with the session begun and recording,
// handed to `drive`; false with `error` when the run cannot be set up.
using BotWorld = std::function<bool(const std::function<void(eng::Engine&, LevelSession&)>& drive,
                                    std::string& error)>;

struct BotOptions {
  int maxTries = 2500;
  std::uint32_t seed = 1;  // the search's own choices, not the game's
  double maxRunSeconds = 240;
  int polishTries = 80;  // after the first finish, tries for a faster one
  // Above 0: the tries to find a first finish, after which the search gives up; the polish
  // tries then come on top of them.
  int findTries = 0;
  bool checkWithout = true;  // play the winning run again without the brake and without tilt
  // Called once at the first finish, before the polish: false ends the search there, with no
  // result (the caller turns the level away for reasons of its own).
  std::function<bool()> onFirstFinish;
  std::function<void(const std::string&)> progress;  // a line now and then
  // A run of the bot's to drive first (its choices read back from its inputs): when it still
  // finishes it is the result and nothing is searched (a level whose bytes changed but not its
  // track, a par replay made again).
  const Replay* startFrom = nullptr;
};

struct BotResult {
  bool ok = false;
  std::string error;
  Replay replay;
  int tries = 0;
  long long framesSimulated = 0;
  // The winning run played again without the brake and without tilt: does it still finish?
  bool finishesWithoutBrake = false, finishesWithoutTilt = false;
};

BotResult RunBotSearch(const BotWorld& world, const BotOptions& options = {});

// One run that holds Up, and a tilt key all along (-1 Q, 1 E, 0 none), pressed three seconds
// in as a player's keys: whether a level gives in to a single held key. `frames` adds what it
// simulated.
struct HeldKeysRun {
  bool ok = false;  // the run could be set up
  std::string error;
  RunOutcome outcome;
  long long frames = 0;
};
HeldKeysRun RunHeldKeys(const BotWorld& world, int tilt, double maxSeconds = 120);

// How exact a winning run must be: its choices read back from its replay, then `changes` copies
// of it with one small change each (throttle or tilt, another choice for 0.2-0.4 s somewhere
// along the run) driven again; a copy finishes when it reaches the finish with no more deaths
// than the run had. Not ok when the replay's choices, driven again unchanged, do not end as
// stored (a replay the bot did not make, or another build's).
struct ToleranceRun {
  bool ok = false;
  std::string error;
  int changes = 0, finishes = 0;
  long long frames = 0;
};
ToleranceRun RunTolerance(const BotWorld& world, const Replay& winning, int changes = 64,
                          std::uint32_t seed = 1);

}  // namespace game
