#include "app/LevelRuns.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/DailyRuns.h"
#include "app/GameApp.h"
#include "app/Registration.h"
#include "app/Script.h"
#include "app/Windowed.h"
#ifdef __EMSCRIPTEN__
#include "app/WebHooks.h"
#endif
#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/replay/Bot.h"
#include "game/replay/Ghost.h"
#include "game/replay/LevelSession.h"
#include "game/replay/PoseTrack.h"
#include "game/replay/Records.h"
#include "game/replay/ReplayCheck.h"
#include "game/track/LevelFile.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// At 0.02 s a frame this comes to 30000 frames; it applies to headless play when --frames is not
// given.
constexpr double kMaxRunSeconds = 600;  // a run that never ends stops here

game::SessionSetup SetupFor(const Options& o, const game::PlayTarget& t) {
  game::SessionSetup s;
  s.target = t;
  s.vehicle = o.vehicle;
  s.paint = o.paint;
  // Runs without a seed option all share this fixed one. A replay brings its own, which
  // PlayReplayIn copies into the options before calling here.
  s.seed = o.seed ? *o.seed : 12345u;
  s.gameVersion = SKYSTUNT_VERSION;
  return s;
}

void PrintOutcome(const std::string& what, const game::RunOutcome& out) {
  std::printf("skystunt: %s: %s\n", what.c_str(), game::DescribeOutcome(out).c_str());
  // Flushed so that the line shows at once even when the output goes to a pipe or file.
  std::fflush(stdout);
}

// Also used for runs left before their end, so the replay written may be a cut-off one. False
// means that the file could not be written.
bool SaveRecording(const game::LevelSession& session, const std::string& path) {
  const game::Replay r = session.TakeReplay();
  std::string why;
  if (!game::WriteReplayFile(path, r, why)) {
    std::fprintf(stderr, "skystunt: cannot write replay %s: %s\n", path.c_str(), why.c_str());
    return false;
  }
  std::printf("skystunt: replay of %zu frames written to %s\n", r.frames.size(), path.c_str());
  return true;
}

// The process-wide game state a fresh run must not inherit from an earlier one.
void ForgetProfile() {
  // Assigns fresh values into the existing singletons. Call it only between games, as a running
  // one would lose its state.
  game::GameManager::Instance() = game::GameManager();
  game::SaveData::Instance() = game::SaveData();
  game::GSF_SaveLoad::ForgetFilePath();
}

// Declared ahead because OfferRecord verifies runs with it. The default for `poses` stands here
// and must not be repeated at the definition.
bool PlayReplayIn(const Options& base, const game::Replay& replay, const std::string& levelFile,
                  game::RunOutcome& out, std::string& digest, bool& ended, std::string& error,
                  game::PoseTrack* poses = nullptr);

// A finished run joins the records of the data folder once a fresh, throw-away game has played
// its replay to the same end.
void OfferRecord(const Options& o, const game::Replay& run, const fs::path& dataRoot,
                 const std::string& levelFile, bool alreadyVerified,
                 const game::PoseTrack* poses = nullptr) {
  if (!run.outcome.finished || !run.ended) return;
  // Records are of the game's own levels; a level file elsewhere shares only its name.
  game::PlayTarget target;
  std::string why;
  if (!levelFile.empty() || !game::ParsePlayTarget(run.level, target, why)) return;
  if (!alreadyVerified) {
    const std::optional<fs::path> tmpl = eng::MakeScratchFolder("verify", &why);
    if (!tmpl) {
      std::printf("skystunt: the run could not be checked (%s); no record is kept\n", why.c_str());
      return;
    }
    Options v = o;
    v.dataDir = tmpl->string();
    ForgetProfile();
    game::RunOutcome again;
    std::string digest, error;
    bool ended = false;
    game::PoseTrack track;
    const bool played = PlayReplayIn(v, run, levelFile, again, digest, ended, error, &track);
    std::error_code ec;
    fs::remove_all(*tmpl, ec);
    if (!played || !ended || !(again == run.outcome) || digest != run.stateDigest) {
      std::printf("skystunt: the run's replay did not repeat it; no record is kept\n");
      return;
    }
    OfferRecord(o, run, dataRoot, levelFile, true, &track);
    return;
  }
  game::RecordStore store(dataRoot);
  const std::optional<double> par = game::ParTime(target.Path(), run.vehicle);
  std::string error;
  // The ghost of the new best follows its pose track, kept beside its replay.
  game::RecordStore::PlaceTrack placeTrack;
  if (poses && !poses->empty())
    placeTrack = [poses](const fs::path& track, std::string& whyNot) {
      return game::WritePoseTrack(track.string(), *poses, whyNot);
    };
  const bool best = store.Offer(run, par.value_or(0), error, placeTrack);
  if (!error.empty()) {
    std::printf("skystunt: no record is kept: %s\n", error.c_str());
    return;
  }
  const game::RunRecord* r = store.Find(run.level, run.vehicle);
  if (!r) return;
  char parText[64] = "no par";
  if (par) std::snprintf(parText, sizeof parText, "par %.2f s", *par);
  std::printf("skystunt: %s%s with vehicle %d: best %.2f s, fewest deaths %d, medal %s (%s)\n",
              best ? "new best! " : "", run.level.c_str(), run.vehicle, r->bestTime,
              r->fewestDeaths, r->medal.c_str(), parText);
}

int RunPlayGame(const Options& o, std::optional<game::Replay>& finished, fs::path& dataRoot,
                std::string& levelFile) {
  game::PlayTarget target;
  std::string error;
  if (!game::ParsePlayTarget(o.play, target, error)) {
    std::fprintf(stderr, "skystunt: --play: %s\n", error.c_str());
    return 2;
  }
  std::vector<ScriptCommand> commands;
  if (!o.script.empty()) {
    std::string text;
    if (std::string why = eng::ReadContentFile(o.script, text); !why.empty()) {
      std::fprintf(stderr, "skystunt: cannot read script '%s': %s\n", o.script.c_str(),
                   why.c_str());
      return 2;
    }
    if (!ParseScript(text, o.script, commands, error)) {
      std::fprintf(stderr, "skystunt: %s\n", error.c_str());
      return 2;
    }
  }
  Options opts = o;
  opts.scene.clear();
  if (!opts.headless && !WindowAvailable(error)) {
    std::printf("skystunt: %s; playing headless\n", error.c_str());
    opts.headless = true;
  }
  GameApp game(opts);
  game::LevelSession session;
  if (!session.Begin(game.engine(), SetupFor(o, target), error)) {
    std::fprintf(stderr, "skystunt: --play %s: %s\n", o.play.c_str(), error.c_str());
    return 1;
  }
  // Always recorded: a finished run may become a record, which needs its replay.
  session.StartRecording();
  game.onClick = [&session](const std::string& path) { session.NoteClick(path); };
  dataRoot = eng::DataFolder::Current().root();
  levelFile = target.file;
  auto& watcher = game.engine().System<game::SessionWatcher>();
  watcher.session = &session;
  bool saved = true;
  watcher.onDone = [&] {
    PrintOutcome("level " + target.Name(), session.Outcome());
    if (!o.record.empty()) saved = SaveRecording(session, o.record);
    if (session.Outcome().finished) finished = session.TakeReplay();
  };

  if (!opts.headless) {
    // The scene is loaded; the window's start has nothing more to load.
    const int rc = RunWindowed(game, opts);
    if (!session.Done()) {
      std::printf("skystunt: level %s left before its end\n", target.Name().c_str());
      if (!o.record.empty()) saved = SaveRecording(session, o.record);
    }
    return saved ? rc : 1;
  }
  std::unique_ptr<OffscreenVideo> video;
  if (!o.screenshot.empty() || TakesScreenshots(commands)) {
    video = OpenOffscreenVideo(game, opts, error);
    if (!video) {
      std::fprintf(stderr, "skystunt: screenshots need offscreen drawing: %s\n", error.c_str());
      return 1;
    }
  }
  bool scriptQuit = false;
  if (!commands.empty()) {
    const ScriptResult r = RunScript(commands, o.script, game,
                                     [](const std::string& s) { std::fputs(s.c_str(), stdout); });
    if (!r.ok) {
      std::fprintf(stderr, "skystunt: %s\n", r.error.c_str());
      return 1;
    }
    scriptQuit = r.quit;
  }
  // Then on to the end of the run (or --frames), unless the script ended it.
  const long limit = scriptQuit ? 0 : o.frames ? *o.frames : long(kMaxRunSeconds / 0.02);
  for (long i = 0; !session.Done() && i < limit && !game.QuitRequested(); ++i)
    game.engine().Frame();
  if (!o.screenshot.empty()) {
    if (const std::string why = game.Screenshot(o.screenshot); !why.empty())
      std::fprintf(stderr, "skystunt: screenshot: %s\n", why.c_str());
  }
  if (!session.Done()) {
    const game::RunOutcome now = session.Outcome();
    std::printf("skystunt: level %s has not ended after %lld frames (%.2f s, %d death%s so far)\n",
                target.Name().c_str(), static_cast<long long>(game.engine().time().frameCount),
                now.time, now.deaths, now.deaths == 1 ? "" : "s");
    if (!o.record.empty()) saved = SaveRecording(session, o.record);
  }
  return saved ? 0 : 1;
}

#ifdef __EMSCRIPTEN__
// A page that plays a level at once (index.html?play=island:1). The browser drives the
// frames after this returns, so the run lives as long as the page. A record needs a second
// run of the program to check the replay, which a page cannot start: the run pays as any
// run does but is not offered as a record.
int RunPlayInPage(const Options& o) {
  game::PlayTarget target;
  std::string error;
  if (!game::ParsePlayTarget(o.play, target, error)) {
    std::fprintf(stderr, "skystunt: --play: %s\n", error.c_str());
    return 2;
  }
  Options opts = o;
  opts.scene.clear();
  auto* page = new GameApp(opts);
  auto* session = new game::LevelSession();
  if (!session->Begin(page->engine(), SetupFor(o, target), error)) {
    std::fprintf(stderr, "skystunt: --play %s: %s\n", o.play.c_str(), error.c_str());
    return 1;
  }
  auto& watcher = page->engine().System<game::SessionWatcher>();
  watcher.session = session;
  watcher.onDone = [session, name = target.Name()] {
    PrintOutcome("level " + name, session->Outcome());
  };
  SetWebGame(page);
  return RunWindowed(*page, opts);
}
#endif

int RunPlay(const Options& o) {
  // A day's level is made and proved before it is played.
  if (const int rc = EnsureDailyForPlay(o)) return rc;
#ifdef __EMSCRIPTEN__
  if (!o.headless) return RunPlayInPage(o);
#endif
  std::optional<game::Replay> finished;
  fs::path dataRoot;
  std::string levelFile;
  const int rc = RunPlayGame(o, finished, dataRoot, levelFile);
  // After the game is gone, so that the check of the replay has the process to itself.
  if (finished) OfferRecord(o, *finished, dataRoot, levelFile, false);
  return rc;
}

// Plays a replay in a fresh headless game on the given data folder (the session's part is
// game::PlayReplay); fills `out` and `digest`. False with `error` when it is refused.
bool PlayReplayIn(const Options& base, const game::Replay& replay, const std::string& levelFile,
                  game::RunOutcome& out, std::string& digest, bool& ended, std::string& error,
                  game::PoseTrack* poses) {
  game::PlayTarget target;
  if (!game::ParsePlayTarget(replay.level, target, error)) return false;
  if (!levelFile.empty()) target.file = levelFile;
  const game::SessionSetup setup = game::SetupOf(replay, target, SKYSTUNT_VERSION);
  Options o = base;
  o.headless = true;
  o.vehicle = setup.vehicle;
  o.paint = setup.paint;
  o.seed = setup.seed;
  GameApp game(o, std::make_unique<game::ReplayClock>(game::FrameStarts(replay)));
  // --screenshot: the run is drawn offscreen (drawing changes nothing in it) and its last
  // frame written; without drawing the replay still plays.
  std::unique_ptr<OffscreenVideo> video;
  if (!base.screenshot.empty()) {
    // The run repeats on its recorded screen (the panels' layout and the pointer presses
    // depend on it), so the picture is drawn at that size, whatever --windowed says.
    const int w = int(replay.screenWidth), h = int(replay.screenHeight);
    if (w != o.width || h != o.height)
      std::printf("skystunt: the replay was recorded on a %dx%d screen; the screenshot is %dx%d\n",
                  w, h, w, h);
    o.width = w;
    o.height = h;
    std::string why;
    video = OpenOffscreenVideo(game, o, why);
    if (!video)
      std::fprintf(stderr, "skystunt: screenshots need offscreen drawing: %s\n", why.c_str());
  }
  game::ReplayedRun run;
  if (!game::PlayReplay(game.engine(), setup, replay, run, error, poses)) return false;
  out = run.outcome;
  digest = run.digest;
  ended = run.ended;
  if (video) {
    if (const std::string why = game.Screenshot(base.screenshot); !why.empty())
      std::fprintf(stderr, "skystunt: screenshot: %s\n", why.c_str());
    else
      std::printf("skystunt: screenshot written to %s\n", base.screenshot.c_str());
  }
  return true;
}

// --replay FILE --record OUT: the same inputs written again with this build's end state and
// vehicle digest, once the run is seen to end exactly as stored (same outcome). For a change
// that leaves every run alone but not the end state (an object added to the scene).
int RestampReplay(const Options& o, game::Replay replay, const game::RunOutcome& out, bool ended,
                  const std::string& digest) {
  if (ended != replay.ended || !(out == replay.outcome)) {
    std::printf("skystunt: the run no longer ends as stored (%s); %s is not written\n",
                game::DescribeOutcome(replay.outcome).c_str(), o.record.c_str());
    return 1;
  }
  replay.stateDigest = digest;
  replay.vehicleHash.clear();
  const std::string& name = replay.vehicleName;
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
  const std::string prefab = eng::ContentPath("prefabs/vehicles/" + name + ".prefab.json");
  std::error_code ec;
  std::string error;
  if (plain && fs::exists(prefab, ec)) replay.vehicleHash = game::LevelFileHash(prefab, error);
  if (!game::WriteReplayFile(o.record, replay, error)) {
    std::fprintf(stderr, "skystunt: cannot write %s: %s\n", o.record.c_str(), error.c_str());
    return 1;
  }
  std::printf("skystunt: the same run written to %s with this build's end state\n",
              o.record.c_str());
  return 0;
}

// A replay only checks a run: it is played on a scratch data folder, so it pays nothing and
// changes no profile, however often it is given. A run it repeats exactly may join the records.
int RunReplay(const Options& o) {
  // A check's output is read back from a file for the reason it gives: each line goes out as
  // written, so that they keep their order with the error stream's.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  game::Replay replay;
  std::string error;
  if (!game::ReadReplayFile(o.replay, replay, error)) {
    std::fprintf(stderr, "skystunt: replay refused, nothing is written or paid: %s\n",
                 error.c_str());
    return 2;
  }
  if (replay.gameVersion != SKYSTUNT_VERSION)
    std::printf("skystunt: the replay was recorded by version %s; this is %s\n",
                replay.gameVersion.c_str(), SKYSTUNT_VERSION);
  if (!o.play.empty() && o.play != replay.level) {
    game::PlayTarget asked;
    if (game::ParsePlayTarget(o.play, asked, error) && asked.Name() != replay.level) {
      std::fprintf(stderr, "skystunt: the replay is of level %s, not %s\n", replay.level.c_str(),
                   asked.Name().c_str());
      return 1;
    }
  }
  // An explicit vehicle must be the replay's.
  if (o.vehicle != 1 && o.vehicle != replay.vehicle) {
    std::fprintf(stderr,
                 "skystunt: the replay was driven with vehicle %d, not vehicle %d; it cannot be "
                 "replayed with another vehicle\n",
                 replay.vehicle, o.vehicle);
    return 1;
  }
  const fs::path dataRoot = eng::DataFolder::Resolve(o.dataDir);
  const std::optional<fs::path> scratch = eng::MakeScratchFolder("replay", &error);
  if (!scratch) {
    std::fprintf(stderr, "skystunt: replay %s not checked: %s\n", o.replay.c_str(), error.c_str());
    return 1;
  }
  Options inScratch = o;
  inScratch.dataDir = scratch->string();
  game::RunOutcome out;
  std::string digest;
  bool ended = false;
  game::PoseTrack poses;
  const bool played = PlayReplayIn(inScratch, replay, "", out, digest, ended, error, &poses);
  std::error_code ec;
  fs::remove_all(*scratch, ec);
  if (!played) {
    std::fprintf(stderr, "skystunt: replay %s refused: %s\n", o.replay.c_str(), error.c_str());
    return 1;
  }
  PrintOutcome("replay of " + replay.level, out);
  std::printf("skystunt: state %s\n", digest.c_str());
  if (!o.record.empty()) return RestampReplay(o, replay, out, ended, digest);
  if (ended != replay.ended || !(out == replay.outcome) || digest != replay.stateDigest) {
    std::printf("skystunt: %s (stored: %s%s%s); nothing is kept\n", game::kReplayDidNotRepeat,
                game::DescribeOutcome(replay.outcome).c_str(),
                replay.ended ? "" : ", cut off before its end",
                out == replay.outcome && ended == replay.ended ? "; the end state differs" : "");
    return 1;
  }
  std::printf("skystunt: reproduced the stored run\n");
  // Only a run that repeated has a track worth following. Its folder may not be there yet: a
  // browser worker starts on an empty file system.
  if (!o.poses.empty()) fs::create_directories(fs::path(o.poses).parent_path(), ec);
  if (!o.poses.empty() && !game::WritePoseTrack(o.poses, poses, error))
    std::fprintf(stderr, "skystunt: cannot write the pose track %s: %s\n", o.poses.c_str(),
                 error.c_str());
  OfferRecord(o, replay, dataRoot, "", true, &poses);
  return 0;
}

// content/levels/<mode>/<NN>.level.json, every mode folder, in name order.
std::vector<std::string> AllLevelFiles() {
  std::vector<std::string> out;
  // With an error code, a folder that cannot be opened yields no entries instead of an exception,
  // so a missing levels folder gives an empty list.
  std::error_code ec;
  const fs::path root = eng::ContentPath("levels");
  for (const auto& mode : fs::directory_iterator(root, ec)) {
    if (!mode.is_directory()) continue;
    for (const auto& f : fs::directory_iterator(mode.path(), ec)) {
      const std::string name = f.path().filename().string();
      // The suffix is 11 characters long and something must stand before it: "01.level.json"
      // passes, a bare ".level.json" does not.
      if (name.size() > 11 && name.compare(name.size() - 11, 11, ".level.json") == 0)
        out.push_back(f.path().string());
    }
  }
  // Directory iteration comes in no set order; sorting keeps the report the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

int RunCheckLevels(const Options& o) {
  eng::Log::SetEcho(false);
  // The named lists a level's names are checked against (looks, effects) come with the types.
  RegisterAllTypes();
  const std::vector<std::string> files = o.checkFiles.empty() ? AllLevelFiles() : o.checkFiles;
  if (files.empty()) {
    std::printf("skystunt: no level files to check\n");
    return 1;
  }
  const auto t0 = std::chrono::steady_clock::now();
  int broken = 0, replays = 0;
  double gameSeconds = 0;
  const std::string scratch = eng::MakeScratchFolder("levels").value_or(fs::path()).string();
  for (const std::string& file : files) {
    const fs::path p(file);
    std::string stem = p.filename().string();
    stem = stem.substr(0, stem.find('.'));
    const std::string name = p.parent_path().filename().string() + ":" + stem;
    const std::vector<std::string> faults = game::CheckLevelPath(file);
    if (!faults.empty()) {
      ++broken;
      std::printf("FAIL %s: %zu fault%s\n", name.c_str(), faults.size(),
                  faults.size() == 1 ? "" : "s");
      for (const auto& f : faults) std::printf("  %s\n", f.c_str());
      continue;
    }
    // The par replays beside the level: the first vehicle's, then each other vehicle's.
    const auto pars = game::ParReplays(p);
    if (pars.empty()) {
      std::printf("ok   %s (no replay)\n", name.c_str());
      continue;
    }
    for (const auto& [vehicle, replayPath] : pars) {
      const std::string label = vehicle == 1 ? name : name + " vehicle " + std::to_string(vehicle);
      game::Replay replay;
      std::string error;
      if (!game::ReadReplayFile(replayPath.string(), replay, error)) {
        ++broken;
        std::printf("FAIL %s: %s\n", label.c_str(), error.c_str());
        continue;
      }
      if (replay.vehicle != vehicle) {
        ++broken;
        std::printf("FAIL %s: %s is a run of vehicle %d\n", label.c_str(),
                    replayPath.filename().c_str(), replay.vehicle);
        continue;
      }
      ++replays;
      Options run = o;
      run.dataDir = scratch + "/" + std::to_string(replays);
      ForgetProfile();
      game::RunOutcome out;
      std::string digest;
      bool ended = false;
      if (!PlayReplayIn(run, replay, file, out, digest, ended, error)) {
        ++broken;
        std::printf("FAIL %s: its replay is refused: %s\n", label.c_str(), error.c_str());
        continue;
      }
      gameSeconds += out.time;
      if (!ended || !out.finished) {
        ++broken;
        std::printf("FAIL %s: its replay no longer finishes (%s)\n", label.c_str(),
                    game::DescribeOutcome(out).c_str());
        continue;
      }
      const bool same = out == replay.outcome && digest == replay.stateDigest;
      std::printf("ok   %s: replay %s%s\n", label.c_str(), game::DescribeOutcome(out).c_str(),
                  same ? "" : " (finishes, but not exactly as recorded)");
    }
  }
  std::error_code ec;
  if (!scratch.empty()) fs::remove_all(scratch, ec);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf(
      "skystunt: %zu level%s checked, %d replay%s played (%.1f s of game in %.2f s), %d broken\n",
      files.size(), files.size() == 1 ? "" : "s", replays, replays == 1 ? "" : "s", gameSeconds,
      wall, broken);
  return broken ? 1 : 0;
}

int RunBot(const Options& o) {
  game::PlayTarget target;
  std::string error;
  if (!game::ParsePlayTarget(o.bot, target, error)) {
    std::fprintf(stderr, "skystunt: --bot: %s\n", error.c_str());
    return 2;
  }
  eng::Log::SetEcho(false);
  const std::optional<fs::path> scratchFolder = eng::MakeScratchFolder("bot", &error);
  if (!scratchFolder) {
    std::fprintf(stderr, "skystunt: --bot: %s\n", error.c_str());
    return 1;
  }
  const std::string scratch = scratchFolder->string();
  const game::BotWorld world = ScratchBotWorld(o, target, scratch);
  game::BotOptions bo;
  game::Replay from;
  if (!o.from.empty()) {
    if (game::ReadReplayFile(o.from, from, error) && from.vehicle != o.vehicle)
      error = "it was driven with vehicle " + std::to_string(from.vehicle) + ", not " +
              std::to_string(o.vehicle);
    if (!error.empty()) {
      std::error_code ec;
      fs::remove_all(scratch, ec);
      std::fprintf(stderr, "skystunt: --from %s: %s\n", o.from.c_str(), error.c_str());
      return 2;
    }
    bo.startFrom = &from;
  }
  // The level tuner caps each search (tools/levels/tune_levels.py).
  if (const char* tries = std::getenv("SKYSTUNT_BOT_TRIES"))
    if (const long n = std::strtol(tries, nullptr, 10); n > 0 && n <= 1000000) bo.maxTries = int(n);
  bo.progress = [](const std::string& line) {
    std::printf("  %s\n", line.c_str());
    std::fflush(stdout);
  };
  const auto t0 = std::chrono::steady_clock::now();
  const game::BotResult result = game::RunBotSearch(world, bo);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::error_code ec;
  // The tries' folders go; the scratch folder itself stays for the check below.
  fs::remove_all(scratch + "/0", ec);
  fs::remove_all(scratch + "/1", ec);
  std::printf("skystunt: bot: %d tries, %.0f s of game in %.1f s (%.0fx real time)\n", result.tries,
              double(result.framesSimulated) * 0.02, wall,
              wall > 0 ? double(result.framesSimulated) * 0.02 / wall : 0.0);
  if (!result.ok) {
    fs::remove_all(scratch, ec);
    std::fprintf(stderr, "skystunt: the bot did not finish %s: %s\n", target.Name().c_str(),
                 result.error.c_str());
    return 1;
  }
  PrintOutcome("bot on " + target.Name(), result.replay.outcome);
  std::printf("skystunt: the bot's run without the brake %s, without tilt %s\n",
              result.finishesWithoutBrake ? "still finishes" : "does not finish",
              result.finishesWithoutTilt ? "still finishes" : "does not finish");
  // The replay must stand on its own: played again in a fresh game it ends the same.
  game::RunOutcome again;
  std::string digest;
  bool ended = false;
  Options check = o;
  check.dataDir = scratch + "/verify";
  ForgetProfile();
  const bool played = PlayReplayIn(check, result.replay, target.file, again, digest, ended, error);
  fs::remove_all(scratch, ec);
  if (!played || !ended || !(again == result.replay.outcome) ||
      digest != result.replay.stateDigest) {
    std::fprintf(stderr, "skystunt: the bot's run did not replay the same (%s)\n",
                 played ? game::DescribeOutcome(again).c_str() : error.c_str());
    return 1;
  }
  // Beside the level file: <NN>.replay for the first vehicle, <NN>.v<k>.replay for vehicle k.
  const std::string out =
      o.record.empty() ? game::ParReplayPath(target.Path(), o.vehicle).string() : o.record;
  std::string why;
  if (!game::WriteReplayFile(out, result.replay, why)) {
    std::fprintf(stderr, "skystunt: cannot write %s: %s\n", out.c_str(), why.c_str());
    return 1;
  }
  std::printf("skystunt: replay written to %s\n", out.c_str());
  return 0;
}

// --tolerance FILE: the bot's winning run in FILE driven again with small changes.
int RunTolerance(const Options& o) {
  game::Replay replay;
  std::string error;
  game::PlayTarget target;
  if (!game::ReadReplayFile(o.tolerance, replay, error) ||
      !game::ParsePlayTarget(replay.level, target, error)) {
    std::fprintf(stderr, "skystunt: --tolerance %s: %s\n", o.tolerance.c_str(), error.c_str());
    return 2;
  }
  // A par replay is measured on the level beside it (<NN>.level.json); another on its named level.
  const fs::path file(o.tolerance);
  const std::string stem = file.filename().string().substr(0, file.filename().string().find('.'));
  if (const fs::path beside = file.parent_path() / (stem + ".level.json"); eng::FileExists(beside))
    target.file = beside.string();
  eng::Log::SetEcho(false);
  const std::optional<fs::path> scratchFolder = eng::MakeScratchFolder("tolerance", &error);
  if (!scratchFolder) {
    std::fprintf(stderr, "skystunt: --tolerance: %s\n", error.c_str());
    return 1;
  }
  Options run = o;
  run.vehicle = replay.vehicle;
  run.paint = replay.paint;
  run.seed = replay.seed;
  const game::ToleranceRun r =
      game::RunTolerance(ScratchBotWorld(run, target, scratchFolder->string()), replay);
  std::error_code ec;
  fs::remove_all(*scratchFolder, ec);
  if (!r.ok) {
    std::fprintf(stderr, "skystunt: --tolerance %s: %s\n", o.tolerance.c_str(), r.error.c_str());
    return 1;
  }
  std::printf("skystunt: tolerance of %s: %d of %d small changes still finish\n",
              o.tolerance.c_str(), r.finishes, r.changes);
  return 0;
}

}  // namespace

game::BotWorld ScratchBotWorld(const Options& o, const game::PlayTarget& target,
                               const std::string& scratch) {
  auto trial = std::make_shared<int>(0);
  // Every try is a fresh game on a scratch data folder: the search never touches a profile.
  return
      [o, target, scratch, trial](
          const std::function<void(eng::Engine&, game::LevelSession&)>& drive, std::string& why) {
        Options t = o;
        t.headless = true;
        t.dataDir = scratch + "/" + std::to_string((*trial)++ % 2);
        ForgetProfile();
        GameApp game(t);
        game::LevelSession session;
        if (!session.Begin(game.engine(), SetupFor(o, target), why)) return false;
        game.engine().System<game::SessionWatcher>().session = &session;
        session.StartRecording();
        drive(game.engine(), session);
        return true;
      };
}

bool ReplayRepeats(const Options& o, const game::Replay& replay, const std::string& levelFile,
                   const std::string& scratch, std::string& error) {
  Options check = o;
  check.dataDir = scratch;
  ForgetProfile();
  game::RunOutcome again;
  std::string digest;
  bool ended = false;
  const bool played = PlayReplayIn(check, replay, levelFile, again, digest, ended, error);
  std::error_code ec;
  fs::remove_all(scratch, ec);
  if (!played) return false;
  if (!ended || !(again == replay.outcome) || digest != replay.stateDigest) {
    error = "the run did not replay the same (" + game::DescribeOutcome(again) + ")";
    return false;
  }
  return true;
}

bool IsLevelRun(const Options& o) {
  return !o.play.empty() || !o.replay.empty() || o.checkLevels || !o.bot.empty() ||
         !o.tolerance.empty();
}

int RunLevelRun(const Options& o) {
  if (o.checkLevels && IsDailyCheck(o)) return RunCheckDaily(o);
  if (o.checkLevels) return RunCheckLevels(o);
  if (!o.replay.empty()) return RunReplay(o);
  if (!o.bot.empty()) return RunBot(o);
  if (!o.tolerance.empty()) return RunTolerance(o);
  return RunPlay(o);
}

}  // namespace app
