#pragma once
// Making and proving a day's level: each try of the day (DailyRecipe.h) is composed and given
// to the bot with the first vehicle. The first whose run finishes with a life to spare, and
// that no single held key finishes (gas alone, gas and E, gas and Q), is the day's level; the
// bot's run is its par and ghost. Everything is a pure function of the date, so two players
// (or two runs) on the same date get the same level and the same run.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/replay/Bot.h"
#include "game/replay/LevelSession.h"
#include "game/replay/Replay.h"
#include "game/track/LevelDoc.h"

namespace game {

struct DailyProofOptions {
  // The bot's tries to finish one seed before the next seed is tried: one, its own driving.
  // A seed that needs a search, or its second way of flying, costs more than the next seed.
  int findTries = 1;
  int polishTries = 4;      // after its first finish, tries for a faster par
  bool heldKeyRule = true;  // refuse a level that one held key finishes
};

struct DailyAttempt {
  int attempt = 0;
  std::uint32_t seed = 0;
  bool proved = false;
  std::string why;  // why it was refused: "the bot did not finish it", "gas alone finishes it"
  int botTries = 0;
};

struct DailyProof {
  bool ok = false;
  std::string error;  // why the day has no level
  std::string date;
  int attempt = -1;  // the try that was kept
  std::uint32_t seed = 0;
  std::string levelText;  // the level file
  Replay replay;          // the bot's run on it
  std::vector<DailyAttempt> attempts;
  int botTries = 0;
  long long frames = 0;  // simulated, all tries and held-key runs together
};

// What the judge of a candidate level found.
struct DailyJudgement {
  bool proved = false;
  std::string why;    // why not, when it was refused
  std::string fault;  // the judging itself failed (no world could be set up): the day stops
  Replay replay;      // the finishing run, when proved
  int botTries = 0;
  long long frames = 0;
};
// Judges the candidate level file `target` (already written) whose document is `doc`.
using DailyJudge = std::function<DailyJudgement(const PlayTarget& target, const LevelDoc& doc)>;

// Tries the day's seeds in order until the judge proves one. `scratch` holds the candidate
// level file while it is judged. `date` is YYYY-MM-DD.
DailyProof ProveDailyLevel(const std::string& date, const DailyJudge& judge,
                           const std::string& scratch,
                           const std::function<void(const std::string&)>& progress = {});

// A fresh world for the bot on this level (the program's headless game on a scratch folder).
using BotWorldFor = std::function<BotWorld(const PlayTarget& target)>;
// The judge the game uses: the bot with the first vehicle must finish with a life to spare,
// and (with the held-key rule) none of Up, Up and E, Up and Q held from the start with it, as
// a player holds them, may finish.
DailyJudge BotJudge(const BotWorldFor& worlds, const DailyProofOptions& options = {});

// Keeps a proof in the daily folder: the level file, then the replay, each written whole, so
// a day with a replay always has its level. False with `error` set.
bool KeepDailyProof(const DailyProof& proof, std::string& error);

// True when the day's kept level and proof are sound: the level reads as a level, and the
// proof is a finished run of that day on exactly that file. A damaged pair is made again.
bool DailyKeptSound(const std::string& date, std::string* why = nullptr);

}  // namespace game
