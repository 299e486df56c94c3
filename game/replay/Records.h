#pragma once
// Personal records: per level and vehicle the best time, the fewest deaths and the replay of
// the best run, with the medal the time earns against the level's par (the time of the bot's
// replay beside the level file). Kept in the data folder in "Records.json" and "replays/",
// written atomically; a damaged file is moved aside, never overwritten. Nothing of it goes
// into the save file.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "game/replay/Replay.h"

namespace game {

enum class Medal { none, bronze, silver, gold };
const char* MedalName(Medal m);  // "none", "bronze", "silver", "gold"

// Gold within 10 % of par, silver within 35 %, bronze within 75 %; only finished runs count.
Medal MedalFor(const RunOutcome& run, double parSeconds);

// The par of a level: the stored replay's time; none without a finishing replay.
std::optional<double> ParTime(const std::filesystem::path& levelFile);

struct RunRecord {
  double bestTime = 0;
  int fewestDeaths = 0;
  int coins = 0;
  std::string medal = "none";
  std::string replay;  // file name under replays/
};

class RecordStore {
 public:
  // Reads Records.json of `folder` (a missing file is an empty store; a damaged one is moved
  // aside with a warning and the store starts empty).
  explicit RecordStore(std::filesystem::path folder);

  // "island:01" + vehicle 1.
  const RunRecord* Find(const std::string& level, int vehicle) const;

  // Offers a finished run whose replay has been seen to reproduce it. A faster run takes the
  // best time, medal and replay; a run with fewer deaths takes the fewest deaths. Returns
  // true when either is new (and then the file is saved).
  bool Offer(const Replay& verified, double parSeconds, std::string& error);

  const std::filesystem::path& file() const { return file_; }
  const std::string& damagedNotice() const { return notice_; }

 private:
  bool Save(std::string& error) const;

  std::filesystem::path folder_, file_;
  std::map<std::string, std::map<int, RunRecord>> levels_;
  std::string notice_;
};

}  // namespace game
