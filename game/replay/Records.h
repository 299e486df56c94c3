#pragma once
// Personal records: per level and vehicle the best time, the fewest deaths and the replay of
// the best run, with the medal the time earns against the level's par for that vehicle (the
// time of the bot's replay with it beside the level file). Kept in the data folder in
// "Records.json" and "replays/", written atomically; a damaged file is moved aside, never
// overwritten. Nothing of it goes into the save file.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/replay/Replay.h"

namespace game {

enum class Medal { none, bronze, silver, gold };
const char* MedalName(Medal m);  // "none", "bronze", "silver", "gold"

// Gold within 10 % of par, silver within 35 %, bronze within 75 %; only finished runs count.
Medal MedalFor(const RunOutcome& run, double parSeconds);

// The bot's par replay of a level for one vehicle (1-based), beside the level file:
// <NN>.replay for the first vehicle, <NN>.v<k>.replay for vehicle k.
std::filesystem::path ParReplayPath(const std::filesystem::path& levelFile, int vehicle);
// Every par replay stored beside a level, as (vehicle, path), vehicles rising.
std::vector<std::pair<int, std::filesystem::path>> ParReplays(
    const std::filesystem::path& levelFile);

// The par of a level for a vehicle: the time of that vehicle's par replay. A vehicle the bot
// did not finish the level with is held to the fastest par of the others, so no car earns a
// medal for nothing; none when no par replay finishes.
std::optional<double> ParTime(const std::filesystem::path& levelFile, int vehicle = 1);

// A finished time under this share of the par (the bot's searched run) is not one the level
// allows and is taken for a crafted replay; the one figure to change if faster vehicles come.
inline constexpr double kFastestShareOfPar = 0.4;

// Empty when a finished run's time is one the level allows; else why not.
std::string TimeRefusal(const RunOutcome& run, double parSeconds);

struct RunRecord {
  double bestTime = 0;
  int fewestDeaths = 0;
  int coins = 0;
  std::string medal = "none";
  std::string replay;     // file name under replays/
  std::string levelHash;  // the digest of the level file its best run was made on

  // Records.json's one field list: key, field, required. Reader and writer both walk it.
  template <class R, class Visit>
  static void ForEachField(R& r, Visit&& visit) {
    visit("bestTime", r.bestTime, true);
    visit("fewestDeaths", r.fewestDeaths, true);
    visit("coins", r.coins, false);
    visit("medal", r.medal, true);
    visit("replay", r.replay, true);
    visit("levelHash", r.levelHash, false);
  }
};

// replays/<this>: a finished run waiting for its check.
inline constexpr const char* kPendingReplay = "pending.replay";

class RecordStore {
 public:
  // Reads Records.json of `folder` (a missing file is an empty store; a damaged one is moved
  // aside with a warning and the store starts empty).
  explicit RecordStore(std::filesystem::path folder);

  // "island:01" + vehicle 1. A daily level's record counts only while the day's kept level is
  // the file it was made on: a day proved again after an update may be another level, whose
  // best and ghost it is not.
  const RunRecord* Find(const std::string& level, int vehicle) const;

  // Offers a finished run whose replay has been seen to reproduce it. A faster run takes the
  // best time, medal and replay; a run with fewer deaths takes the fewest deaths. Returns
  // true when either is new (and then the file is saved). A time below what the level allows
  // (TimeRefusal), or a daily run made on another level than the day's kept one, is refused
  // with `error` and nothing is written. The first run on a day proved again replaces the
  // record of the day's old level.
  //
  // A new best run's replay (and the ghost's track, written by `placeTrack` at the path it is
  // given) goes under a name of its own first; Records.json then points at it in one atomic
  // write, and the replaced files go last. A kill at any moment leaves the old record with its
  // replay or the new one with its own; what it strands is removed by RemoveLeftovers.
  using PlaceTrack = std::function<bool(const std::filesystem::path& track, std::string& error)>;
  bool Offer(const Replay& verified, double parSeconds, std::string& error,
             const PlaceTrack& placeTrack = {});

  // At start-up: removes what interrupted writes and checks left in `folder` (temporaries of
  // Records.json and of replays/, replays and tracks no record names; a run still waiting
  // for its check stays).
  // Returns how many files went.
  static int RemoveLeftovers(const std::filesystem::path& folder);

  const std::filesystem::path& file() const { return file_; }
  const std::string& damagedNotice() const { return notice_; }

 private:
  bool Save(std::string& error) const;
  const RunRecord* Stored(const std::string& level, int vehicle) const;
  // True unless `level` is a day whose kept level file is not the one of digest `hash`.
  bool OfKeptLevel(const std::string& level, const std::string& hash) const;

  std::filesystem::path folder_, file_;
  std::map<std::string, std::map<int, RunRecord>> levels_;
  std::string notice_;
  mutable std::map<std::string, std::string> dayHashes_;  // "daily:DATE" -> kept file's digest
};

}  // namespace game
