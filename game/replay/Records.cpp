/*
 * Keeps the best runs in memory and on disk, and grades a run time against a level's par. A store
 * reads its JSON once, in the constructor, into a map of levels to vehicles; Find looks into that
 * map, while Offer changes it and has Save write the whole map out. Par is not stored here: it is
 * read from the replay beside the level. The medal is worked out when a faster run is accepted and
 * then kept as text.
 */
#include "game/replay/Records.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace game {

const char* MedalName(Medal m) {
  switch (m) {
    case Medal::gold: return "gold";
    case Medal::silver: return "silver";
    case Medal::bronze: return "bronze";
    default: return "none";
  }
}

// With a par of 40 s the limits are 44, 54 and 70 s. A time of 44.00 is compared as 43.995 and
// earns gold, while 44.01 becomes 44.005 and falls to silver. A par of zero or less means no
// medal, so callers can pass 0 for a level without par.
Medal MedalFor(const RunOutcome& run, double par) {
  if (!run.finished || par <= 0) return Medal::none;
  // A hundredth of slack: both times are rounded to hundredths.
  const double t = run.time - 0.005;
  if (t <= par * 1.10) return Medal::gold;
  if (t <= par * 1.35) return Medal::silver;
  if (t <= par * 1.75) return Medal::bronze;
  return Medal::none;
}

std::optional<double> ParTime(const std::filesystem::path& levelFile) {
  const std::string name = levelFile.filename().string();
  // Cuts at the first dot, so "01.level.json" leads to "01.replay" in the same folder.
  const std::filesystem::path replay = levelFile.parent_path() / (name.substr(0, name.find('.')) + ".replay");
  if (!eng::FileExists(replay)) return std::nullopt;
  Replay r;
  std::string error;
  // An absent replay is normal and passes silently; one that exists but cannot be decoded is
  // logged. Both leave the level without a par.
  if (!ReadReplayFile(replay.string(), r, error)) {
    eng::Log::Warning("Records: no par for " + levelFile.string() + ": " + error);
    return std::nullopt;
  }
  if (!r.outcome.finished || r.outcome.time <= 0) return std::nullopt;
  return r.outcome.time;
}

RecordStore::RecordStore(std::filesystem::path folder)
    : folder_(std::move(folder)), file_(folder_ / "Records.json") {
  const eng::FileRead read = eng::ReadWholeFile(file_, eng::kMaxDataFileBytes);
  if (read.missing) return;
  std::string why = read.error;
  if (why.empty()) {
    try {
      const nlohmann::json j = nlohmann::json::parse(*read.text);
      for (const auto& [level, vehicles] : j.at("levels").items()) {
        for (const auto& [vehicle, rec] : vehicles.items()) {
          RunRecord r;
          r.bestTime = rec.at("bestTime").get<double>();
          r.fewestDeaths = rec.at("fewestDeaths").get<int>();
          r.coins = rec.value("coins", 0);
          r.medal = rec.at("medal").get<std::string>();
          r.replay = rec.at("replay").get<std::string>();
          // The name is later joined to the replays folder, so it must be a bare file name. One
          // bad name rejects the whole file through the catch below.
          if (r.replay.find('/') != std::string::npos || r.replay.find("..") != std::string::npos)
            throw std::runtime_error("replay name '" + r.replay + "' leaves the replays folder");
          // JSON keys are strings, so the vehicle number is parsed back here; a key that is no
          // number throws and counts as damage.
          levels_[level][std::stoi(vehicle)] = r;
        }
      }
    } catch (const std::exception& e) {
      why = e.what();
      // Drops the records read before the error, so a load gives everything or nothing.
      levels_.clear();
    }
  }
  if (why.empty()) return;
  const auto aside = eng::MoveAside(file_);
  notice_ = "Records.json was damaged (" + why + ")" +
            (aside ? "; kept as " + aside->filename().string() : "; left in place") +
            "; records start afresh";
  eng::Log::Warning("Records: " + notice_);
}

// The pointer aims into levels_: it must not outlive the store or be kept across a failed Offer,
// which assigns the map back.
const RunRecord* RecordStore::Find(const std::string& level, int vehicle) const {
  const auto l = levels_.find(level);
  if (l == levels_.end()) return nullptr;
  const auto v = l->second.find(vehicle);
  return v == l->second.end() ? nullptr : &v->second;
}

bool RecordStore::Offer(const Replay& run, double par, std::string& error) {
  if (!run.outcome.finished || !run.ended) return false;
  if (!notice_.empty() && eng::FileExists(file_)) {
    error = "the damaged Records.json could not be moved aside; records are not written";
    return false;
  }
  const RunRecord* old = Find(run.level, run.vehicle);
  // Without an old record the run counts as faster but not as fewer, so its deaths are filled in
  // separately below.
  const bool faster = !old || run.outcome.time < old->bestTime;
  const bool fewer = old && run.outcome.deaths < old->fewestDeaths;
  if (!faster && !fewer) return false;
  // Starting from the old record keeps what was not beaten: against 40 s with 2 deaths, a run of
  // 42 s with none changes only the deaths.
  RunRecord r = old ? *old : RunRecord{};
  if (!old) r.fewestDeaths = run.outcome.deaths;
  if (fewer) r.fewestDeaths = run.outcome.deaths;
  if (faster) {
    r.bestTime = run.outcome.time;
    r.coins = run.outcome.coins;
    r.medal = MedalName(MedalFor(run.outcome, par));
    std::string name = run.level;
    for (char& c : name)
      if (c == ':') c = '-';
    // "island:01" with vehicle 1 gives "island-01-v1.replay". The time is not part of the name, so
    // a faster run replaces the earlier replay.
    r.replay = name + "-v" + std::to_string(run.vehicle) + ".replay";
    std::error_code ec;
    std::filesystem::create_directories(folder_ / "replays", ec);
    // Written before the record, so no record is saved for a replay that failed to write.
    if (!WriteReplayFile((folder_ / "replays" / r.replay).string(), run, error)) return false;
  }
  // The copy lets a failed save be undone, so memory does not claim a record the disk lacks.
  const auto keep = levels_;
  levels_[run.level][run.vehicle] = r;
  if (!Save(error)) {
    levels_ = keep;
    return false;
  }
  return true;
}

bool RecordStore::Save(std::string& error) const {
  // Starts as an object so that an empty store is written as {} and not null, which the
  // constructor can iterate.
  nlohmann::json levels = nlohmann::json::object();
  for (const auto& [level, vehicles] : levels_)
    for (const auto& [vehicle, r] : vehicles)
      levels[level][std::to_string(vehicle)] = {{"bestTime", r.bestTime},
                                                {"fewestDeaths", r.fewestDeaths},
                                                {"coins", r.coins},
                                                {"medal", r.medal},
                                                {"replay", r.replay}};
  const nlohmann::json j = {{"version", 1}, {"levels", levels}};
  return eng::WriteFileAtomic(file_, j.dump(2) + "\n", &error);
}

}  // namespace game
