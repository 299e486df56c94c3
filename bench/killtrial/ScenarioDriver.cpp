// The kill trial's scenario driver: each scenario writes without end through the game's own
// code, printing "done N" once write N has returned; the trial script kills it at random
// moments. "check" then starts as the game does (its clean-up and settling included) and says
// whether what is there is version N or N+1, whole, and nothing was lost or paid twice.
//   scenario_driver SCENARIO run DIR N      (writes versions N+1, N+2, ...)
//   scenario_driver SCENARIO check DIR N      (exit 0: intact; prints "intact ..." or "LOST ...")
// Scenarios: claim (the daily prize: preferences, save, preferences), records (Records.json,
// the best run's replay and its ghost track), cache (a cache entry), ghost (a par ghost track).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/platform/Prefs.h"
#include "engine/render/AtlasCache.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/PrizeClaim.h"
#include "game/core/SaveData.h"
#include "game/menus/DailyCalendar.h"
#include "game/replay/Ghost.h"
#include "game/replay/PoseTrack.h"
#include "game/replay/Records.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPrize = 100;
int gSeen = 0;  // the version a check found, which the next run goes on from

void Say(int n) {
  char line[32];
  const int len = std::snprintf(line, sizeof line, "done %d\n", n);
  (void)!::write(1, line, std::size_t(len));  // unbuffered: a kill loses no confirmed line
}

// What a start of the game does before anything else: its clean-up, then the profile.
void Start(const fs::path& dir) {
  eng::Log::SetEcho(false);
  eng::DataFolder::SetOverride(dir);
  game::GSF_SaveLoad::ForgetFilePath();
  game::SaveData::Instance() = game::SaveData();
  eng::Prefs::SetCurrent(eng::Prefs::InFolder(eng::DataFolder::Current()));
  game::RecordStore::RemoveLeftovers(dir);
  eng::RemoveUnfinishedFiles(dir / "cache");
  game::GSF_SaveLoad::LoadProgress();
}

int Leftovers(const fs::path& dir) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name.find(".tmp-") != std::string::npos || name.ends_with(".part")) ++n;
  }
  return n;
}

// --- the daily claim: claim N is dated day N and pays kPrize
int ClaimDate() {
  const auto s = game::DecodeDailyState(eng::Prefs::Current().GetString(game::kDailyStateKey));
  return s ? s->lastClaimDate : 0;
}

int RunClaim(const fs::path& dir, int) {
  Start(dir);
  for (int date = ClaimDate() + 1;; ++date) {
    game::RecordAndPay(game::kDailyStateKey, game::EncodeDailyState({date, 1}), 1, "Coins", kPrize,
                       [] {
                         game::AddPrize(game::SaveData::Instance(), 1, "Coins", kPrize);
                         game::GSF_SaveLoad::SaveProgress();
                       });
    Say(date);
  }
}

std::string CheckClaim(const fs::path& dir, int confirmed) {
  Start(dir);
  const int claims = gSeen = ClaimDate();
  const int coins = game::SaveData::Instance().Coins;
  if (claims != confirmed && claims != confirmed + 1)
    return "the calendar holds claim " + std::to_string(claims) + ", not " +
           std::to_string(confirmed) + " or the next";
  if (coins != kPrize * claims)
    return std::to_string(claims) + " claims but " + std::to_string(coins) + " coins (" +
           (coins < kPrize * claims ? "a prize was lost" : "a prize was paid twice") + ")";
  if (eng::Prefs::Current().HasKey(game::kPendingPrizeKey))
    return "a prize is still pending after the start";
  return "";
}

// --- records: run N takes 1000 - N/100 s, so each is a new best
game::Replay RecordRun(int n) {
  game::Replay r;
  r.level = "island:01";
  r.vehicle = 1;
  r.outcome = {true, 1000 - n * 0.01, 0, 100};
  r.ended = true;
  char digest[32];
  std::snprintf(digest, sizeof digest, "%016x", unsigned(n));
  r.stateDigest = digest;
  for (int i = 0; i < 3 + n % 50; ++i) {
    game::ReplayFrame f;
    f.frameStart = 0.02 * (i + 1);
    r.frames.push_back(f);
  }
  return r;
}

game::PoseTrack TrackOf(int n) {
  game::PoseTrack t;
  for (int i = 0; i <= n % 200 + 1; ++i)
    t.Add(i * 0.02, eng::Vec3(float(i), float(n), 0), eng::Quat(1, 0, 0, 0));
  return t;
}

int RunRecords(const fs::path& dir, int) {
  Start(dir);
  int n = 0;
  if (const game::RunRecord* r = game::RecordStore(dir).Find("island:01", 1))
    n = int(std::lround((1000 - r->bestTime) * 100));
  for (++n;; ++n) {
    game::RecordStore store(dir);
    std::string error;
    const game::PoseTrack track = TrackOf(n);
    store.Offer(RecordRun(n), 0, error, [&](const fs::path& p, std::string& why) {
      return game::WritePoseTrack(p.string(), track, why);
    });
    Say(n);
  }
}

std::string CheckRecords(const fs::path& dir, int confirmed) {
  Start(dir);
  const game::RecordStore store(dir);
  if (!store.damagedNotice().empty()) return store.damagedNotice();
  const game::RunRecord* r = store.Find("island:01", 1);
  if (!r) return confirmed > 0 ? "the record is gone" : "";
  const int n = gSeen = int(std::lround((1000 - r->bestTime) * 100));
  if (n != confirmed && n != confirmed + 1)
    return "the record is run " + std::to_string(n) + ", not " + std::to_string(confirmed) +
           " or the next";
  game::Replay replay;
  std::string error;
  if (!game::ReadReplayFile((dir / "replays" / r->replay).string(), replay, error))
    return "its replay: " + error;
  if (replay.outcome.time != r->bestTime || replay.stateDigest != RecordRun(n).stateDigest)
    return "the record and its replay are of different runs";
  game::PoseTrack track;
  if (!game::ReadPoseTrack(game::TrackBeside(dir / "replays" / r->replay).string(), track, error))
    return "its ghost track: " + error;
  if (track.samples().size() != TrackOf(n).samples().size())
    return "the ghost track is of another run";
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir / "replays")) files += e.is_regular_file();
  if (files != 2)
    return std::to_string(files) + " files in replays/ after the start, not the record's two";
  return "";
}

// --- a cache entry: version N holds N bytes of N
std::vector<uint8_t> EntryOf(int n) {
  return std::vector<uint8_t>(std::size_t(n % 5000 + 1), uint8_t(n));
}

int RunCache(const fs::path& dir, int from) {
  Start(dir);
  eng::AtlasCache::SetFolder((dir / "cache").string());
  for (int n = from + 1;; ++n) {
    eng::AtlasCache::Write("entry", 7, EntryOf(n));
    Say(n);
  }
}

std::string CheckCache(const fs::path& dir, int confirmed) {
  Start(dir);
  eng::AtlasCache::SetFolder((dir / "cache").string());
  std::vector<uint8_t> payload;
  if (!eng::AtlasCache::Read("entry", 7, payload))
    return confirmed > 0 ? "the entry does not read" : "";
  gSeen = payload == EntryOf(confirmed + 1) ? confirmed + 1 : confirmed;
  if (payload != EntryOf(confirmed) && payload != EntryOf(confirmed + 1))
    return "the entry is neither version " + std::to_string(confirmed) + " nor the next";
  return "";
}

// --- a ghost track: version N has N % 300 + 2 samples
int RunGhost(const fs::path& dir, int from) {
  Start(dir);
  fs::create_directories(dir / "cache");
  for (int n = from + 1;; ++n) {
    std::string error;
    game::WritePoseTrack((dir / "cache" / "ghost-par.poses").string(), TrackOf(n), error);
    Say(n);
  }
}

std::string CheckGhost(const fs::path& dir, int confirmed) {
  Start(dir);
  game::PoseTrack track;
  std::string error;
  const fs::path file = dir / "cache" / "ghost-par.poses";
  if (!fs::exists(file)) return confirmed > 0 ? "the track is gone" : "";
  if (!game::ReadPoseTrack(file.string(), track, error)) return error;
  const auto size = track.samples().size();
  gSeen = size == TrackOf(confirmed + 1).samples().size() ? confirmed + 1 : confirmed;
  if (size != TrackOf(confirmed).samples().size() &&
      size != TrackOf(confirmed + 1).samples().size())
    return "the track is neither version " + std::to_string(confirmed) + " nor the next";
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string scenario = argc > 1 ? argv[1] : "", mode = argc > 2 ? argv[2] : "";
  const fs::path dir = argc > 3 ? argv[3] : "";
  using Run = int (*)(const fs::path&, int);
  using Check = std::string (*)(const fs::path&, int);
  struct Row {
    const char* name;
    Run run;
    Check check;
  } rows[] = {{"claim", RunClaim, CheckClaim},
              {"records", RunRecords, CheckRecords},
              {"cache", RunCache, CheckCache},
              {"ghost", RunGhost, CheckGhost}};
  for (const Row& row : rows) {
    if (scenario != row.name) continue;
    // run DIR N: goes on after version N (the claim and the records read theirs from disk).
    if (mode == "run" && argc == 5) return row.run(dir, std::atoi(argv[4]));
    if (mode == "check" && argc == 5) {
      const std::string fault = row.check(dir, std::atoi(argv[4]));
      std::printf("%s now=%d leftovers=%d%s%s\n", fault.empty() ? "intact" : "LOST", gSeen,
                  Leftovers(dir), fault.empty() ? "" : ": ", fault.c_str());
      return fault.empty() ? 0 : 1;
    }
  }
  std::fprintf(stderr, "usage: %s claim|records|cache|ghost run DIR N | check DIR N\n", argv[0]);
  return 2;
}
