#include "game/replay/Records.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "game/core/DailyStore.h"
#include "game/replay/LevelSession.h"

namespace game {
namespace {

// Typed reads that refuse a value the field cannot hold, naming the record and field.
void ReadField(const nlohmann::json& v, const std::string& where, std::string& out) {
  if (!v.is_string()) throw std::runtime_error(where + " is not a string");
  out = v.get<std::string>();
}
void ReadField(const nlohmann::json& v, const std::string& where, double& out) {
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
    throw std::runtime_error(where + " is not a time in seconds");
  out = v.get<double>();
}
void ReadField(const nlohmann::json& v, const std::string& where, int& out) {
  if (!v.is_number_integer() || v.get<std::int64_t>() < 0 ||
      v.get<std::int64_t>() > std::numeric_limits<int>::max())
    throw std::runtime_error(where + " is not a whole number from 0 to " +
                             std::to_string(std::numeric_limits<int>::max()));
  out = int(v.get<std::int64_t>());
}

}  // namespace

const char* MedalName(Medal m) {
  switch (m) {
    case Medal::gold:
      return "gold";
    case Medal::silver:
      return "silver";
    case Medal::bronze:
      return "bronze";
    default:
      return "none";
  }
}

Medal MedalFor(const RunOutcome& run, double par) {
  if (!run.finished || par <= 0) return Medal::none;
  // Both times are in hundredths; the limits are not, so only rounding noise is forgiven
  // (a run of 14.71 s against par 13.37 is past gold's 14.707).
  const double t = run.time - 1e-9;
  if (t <= par * 1.10) return Medal::gold;
  if (t <= par * 1.35) return Medal::silver;
  if (t <= par * 1.75) return Medal::bronze;
  return Medal::none;
}

std::string TimeRefusal(const RunOutcome& run, double par) {
  if (!(run.time > 0)) return "a finished run cannot take no time at all";
  if (par > 0 && run.time < par * kFastestShareOfPar) {
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "the run's time %.2f s is below what the level allows (%.2f s, %.0f %% of its "
                  "par of %.2f s)",
                  run.time, par * kFastestShareOfPar, kFastestShareOfPar * 100, par);
    return buf;
  }
  return "";
}

std::filesystem::path ParReplayPath(const std::filesystem::path& levelFile, int vehicle) {
  const std::string name = levelFile.filename().string();
  const std::string stem = name.substr(0, name.find('.'));
  return levelFile.parent_path() /
         (vehicle <= 1 ? stem + ".replay" : stem + ".v" + std::to_string(vehicle) + ".replay");
}

std::vector<std::pair<int, std::filesystem::path>> ParReplays(
    const std::filesystem::path& levelFile) {
  std::vector<std::pair<int, std::filesystem::path>> out;
  // Vehicles are few; look for each one's file rather than list the folder. Whatever stands
  // at the name counts, so a folder or a broken file there is reported, not passed over.
  for (int v = 1; v <= 64; ++v) {
    std::error_code ec;
    if (const auto p = ParReplayPath(levelFile, v);
        std::filesystem::exists(std::filesystem::symlink_status(p, ec)))
      out.emplace_back(v, p);
  }
  return out;
}

namespace {

std::optional<double> ReplayTime(const std::filesystem::path& replay,
                                 const std::filesystem::path& levelFile) {
  Replay r;
  std::string error;
  if (!ReadReplayFile(replay.string(), r, error)) {
    eng::Log::Warning("Records: no par for " + levelFile.string() + ": " + error);
    return std::nullopt;
  }
  if (!r.outcome.finished || r.outcome.time <= 0) return std::nullopt;
  return r.outcome.time;
}

}  // namespace

std::optional<double> ParTime(const std::filesystem::path& levelFile, int vehicle) {
  const std::filesystem::path own = ParReplayPath(levelFile, vehicle);
  if (eng::FileExists(own))
    if (const auto t = ReplayTime(own, levelFile)) return t;
  std::optional<double> fastest;
  for (const auto& [v, path] : ParReplays(levelFile)) {
    if (v == vehicle) continue;
    if (const auto t = ReplayTime(path, levelFile); t && (!fastest || *t < *fastest)) fastest = t;
  }
  return fastest;
}

RecordStore::RecordStore(std::filesystem::path folder)
    : folder_(std::move(folder)), file_(folder_ / "Records.json") {
  const eng::FileRead read = eng::ReadWholeFile(file_, eng::kMaxDataFileBytes);
  if (read.missing) return;
  std::string why = read.error;
  if (why.empty()) {
    try {
      const nlohmann::json j = nlohmann::json::parse(*read.text);
      for (const auto& l : j.at("levels").items()) {
        const std::string& level = l.key();
        for (const auto& entry : l.value().items()) {
          const std::string& vehicle = entry.key();
          const nlohmann::json& rec = entry.value();
          RunRecord r;
          RunRecord::ForEachField(r, [&](const char* key, auto& field, bool required) {
            if (!rec.contains(key)) {
              if (required) throw std::runtime_error(level + " vehicle " + vehicle + ": no " + key);
              return;
            }
            ReadField(rec.at(key), level + " vehicle " + vehicle + " " + key, field);
          });
          if (r.replay.find('/') != std::string::npos || r.replay.find("..") != std::string::npos)
            throw std::runtime_error("replay name '" + r.replay + "' leaves the replays folder");
          int v = 0;
          const auto [end, ec] =
              std::from_chars(vehicle.data(), vehicle.data() + vehicle.size(), v);
          if (ec != std::errc() || end != vehicle.data() + vehicle.size() || v < 1)
            throw std::runtime_error(level + ": '" + vehicle + "' is not a vehicle number");
          // A day's record from before digests were kept: its best run's replay names its level.
          if (r.levelHash.empty() && level.starts_with("daily:")) {
            Replay best;
            std::string ignored;
            if (ReadReplayFile((folder_ / "replays" / r.replay).string(), best, ignored))
              r.levelHash = best.levelHash;
          }
          levels_[level][v] = r;
        }
      }
    } catch (const std::exception& e) {
      why = e.what();
      // The library's "[json.exception.parse_error.101] " tag means nothing to a player.
      if (why.starts_with("[json.exception."))
        if (const auto end = why.find("] "); end != std::string::npos) why.erase(0, end + 2);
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

const RunRecord* RecordStore::Stored(const std::string& level, int vehicle) const {
  const auto l = levels_.find(level);
  if (l == levels_.end()) return nullptr;
  const auto v = l->second.find(vehicle);
  return v == l->second.end() ? nullptr : &v->second;
}

bool RecordStore::OfKeptLevel(const std::string& level, const std::string& hash) const {
  if (!level.starts_with("daily:")) return true;
  auto it = dayHashes_.find(level);
  if (it == dayHashes_.end()) {
    const std::filesystem::path file = DailyLevelPath(level.substr(6));
    std::string error;
    it = dayHashes_.emplace(level, eng::FileExists(file) ? LevelFileHash(file.string(), error) : "")
             .first;
  }
  return !it->second.empty() && it->second == hash;
}

const RunRecord* RecordStore::Find(const std::string& level, int vehicle) const {
  const RunRecord* r = Stored(level, vehicle);
  return r && OfKeptLevel(level, r->levelHash) ? r : nullptr;
}

bool RecordStore::Offer(const Replay& run, double par, std::string& error,
                        const PlaceTrack& placeTrack) {
  if (!run.outcome.finished || !run.ended) return false;
  if (error = TimeRefusal(run.outcome, par); !error.empty()) return false;
  if (!notice_.empty() && eng::FileExists(file_)) {
    error = "the damaged Records.json could not be moved aside; records are not written";
    return false;
  }
  if (!OfKeptLevel(run.level, run.levelHash)) {
    error = "the run was made on another level than " + run.level + " is now";
    return false;
  }
  const RunRecord* stored = Stored(run.level, run.vehicle);
  const RunRecord* old = Find(run.level, run.vehicle);
  const bool faster = !old || run.outcome.time < old->bestTime;
  const bool fewer = old && run.outcome.deaths < old->fewestDeaths;
  if (!faster && !fewer) return false;
  RunRecord r = old ? *old : RunRecord{};
  if (!old) r.fewestDeaths = run.outcome.deaths;
  if (fewer) r.fewestDeaths = run.outcome.deaths;
  // The record of the day's old level goes with its replay once the new one is written.
  std::string oldReplay = stored && !old ? stored->replay : std::string();
  if (faster) {
    r.bestTime = run.outcome.time;
    r.coins = run.outcome.coins;
    r.medal = MedalName(MedalFor(run.outcome, par));
    r.levelHash = run.levelHash;
    if (old) oldReplay = r.replay;
    std::string name = run.level;
    for (char& c : name)
      if (c == ':') c = '-';
    // A name of its own for each best run (its end state's digest), so the file the record
    // names is never the one being written.
    const std::string stem =
        name + "-v" + std::to_string(run.vehicle) + "-" + run.stateDigest.substr(0, 12);
    std::error_code ec;
    r.replay = stem + ".replay";
    // Never the file the record names now, nor another that is there: a kill while writing
    // must leave the old pair whole.
    for (int n = 2;
         r.replay == oldReplay || std::filesystem::exists(folder_ / "replays" / r.replay, ec); ++n)
      r.replay = stem + "-" + std::to_string(n) + ".replay";
    std::filesystem::create_directories(folder_ / "replays", ec);
    const std::filesystem::path replay = folder_ / "replays" / r.replay;
    if (!WriteReplayFile(replay.string(), run, error)) return false;
    if (placeTrack) {
      std::filesystem::path track = replay;
      track.replace_extension(".poses");
      std::string why;
      // A best run without its track still counts; the ghost then follows the par run.
      if (!placeTrack(track, why))
        eng::Log::Warning("Records: the ghost's track could not be kept: " + why);
    }
  }
  const auto keep = levels_;
  levels_[run.level][run.vehicle] = r;
  if (!Save(error)) {
    levels_ = keep;
    // The record still names the old pair; the new one would only be a leftover.
    if (faster) {
      std::filesystem::path made = folder_ / "replays" / r.replay;
      std::error_code ec;
      std::filesystem::remove(made, ec);
      std::filesystem::remove(made.replace_extension(".poses"), ec);
    }
    return false;
  }
  if (!oldReplay.empty()) {
    std::filesystem::path gone = folder_ / "replays" / oldReplay;
    std::error_code ec;
    std::filesystem::remove(gone, ec);
    std::filesystem::remove(gone.replace_extension(".poses"), ec);
  }
  return true;
}

int RecordStore::RemoveLeftovers(const std::filesystem::path& folder) {
  int removed = eng::RemoveStaleTemporaries(folder / "Records.json");
  const std::filesystem::path replays = folder / "replays";
  std::error_code ec;
  if (!std::filesystem::is_directory(replays, ec)) return removed;
  // Only a store that was read whole says which files are kept.
  const RecordStore store(folder);
  if (!store.notice_.empty()) return removed;
  std::set<std::string> named;
  for (const auto& [level, vehicles] : store.levels_)
    for (const auto& [vehicle, r] : vehicles) {
      named.insert(r.replay);
      named.insert(std::filesystem::path(r.replay).replace_extension(".poses").string());
    }
  std::vector<std::filesystem::path> gone;
  for (std::filesystem::directory_iterator it(replays, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A run whose check the game did not live to finish stays: it is checked at the next
    // start through the menus (ResultTimesSystem), so its record is not lost.
    if (name == kPendingReplay ||
        name == std::filesystem::path(kPendingReplay).replace_extension(".poses").string())
      continue;
    const bool ours = name.ends_with(".replay") || name.ends_with(".poses") ||
                      name.find(".tmp-") != std::string::npos;
    std::error_code sec;
    if (!ours || named.count(name) || std::filesystem::is_directory(it->symlink_status(sec)))
      continue;
    gone.push_back(it->path());
  }
  for (const auto& p : gone)
    if (std::filesystem::remove(p, ec)) ++removed;
  if (!gone.empty())
    eng::Log::Info("Records: removed " + std::to_string(gone.size()) +
                   " file(s) in replays/ that no record names (left by an interrupted run)");
  return removed;
}

bool RecordStore::Save(std::string& error) const {
  nlohmann::json levels = nlohmann::json::object();
  for (const auto& [level, vehicles] : levels_)
    for (const auto& [vehicle, r] : vehicles) {
      nlohmann::json& out = levels[level][std::to_string(vehicle)];
      RunRecord::ForEachField(r,
                              [&](const char* key, const auto& field, bool) { out[key] = field; });
    }
  const nlohmann::json j = {{"version", 1}, {"levels", levels}};
  return eng::WriteFileAtomic(file_, j.dump(2) + "\n", &error);
}

}  // namespace game
