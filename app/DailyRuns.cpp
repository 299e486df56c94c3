#include "app/DailyRuns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/LevelRuns.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/platform/Prefs.h"
#include "game/core/DailyStore.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/menus/DailyCalendar.h"
#include "game/replay/DailyProof.h"
#include "game/track/DailyRecipe.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// A scratch folder that goes however the run ends.
struct Scratch {
  std::string dir;
  Scratch() {
    if (const auto made = eng::MakeScratchFolder("daily")) dir = made->string();
  }
  ~Scratch() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

// What the bot's headless games set for themselves (the profile, the save file's path, the
// data folder, the preferences, the clock) is put back for whatever the program does next,
// such as playing the day just made.
struct PutBack {
  const Options& o;
  ~PutBack() {
    game::GameManager::Instance() = game::GameManager();
    game::SaveData::Instance() = game::SaveData();
    game::GSF_SaveLoad::ForgetFilePath();
    eng::DataFolder::SetOverride(o.dataDir);
    eng::Prefs::SetCurrent(nullptr);
    game::DailyClock::Set(std::nullopt);
  }
};

// Makes and proves the day; the proof's run is also seen to repeat in a fresh game.
game::DailyProof ProveDay(const Options& o, const std::string& date, bool verbose) {
  const PutBack putBack{o};
  Scratch scratch;
  game::DailyProof proof;
  if (scratch.dir.empty()) {
    proof.error = "no scratch folder";
    return proof;
  }
  Options bot = o;
  bot.vehicle = 1;  // the starting vehicle proves the day
  bot.paint = 1;
  int world = 0;
  const game::BotWorldFor worlds = [&](const game::PlayTarget& target) {
    return ScratchBotWorld(bot, target, scratch.dir + "/w" + std::to_string(world++));
  };
  auto progress = [verbose](const std::string& line) {
    if (!verbose) return;
    std::fprintf(stderr, "  %s\n", line.c_str());
  };
  proof = game::ProveDailyLevel(date, game::BotJudge(worlds), scratch.dir, progress);
  if (!proof.ok) return proof;
  const fs::path file = fs::path(scratch.dir) / "verify" / "daily" / (date + ".level.json");
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::string error;
  if (!eng::WriteFileAtomic(file, proof.levelText, &error) ||
      !ReplayRepeats(bot, proof.replay, file.string(), scratch.dir + "/replay", error)) {
    proof.ok = false;
    proof.error = "the bot's run on the day's level does not repeat: " + error;
  }
  return proof;
}

std::string Describe(const game::DailyProof& p) {
  const auto day = game::ParseDate(p.date);
  const game::LevelRecipe r = game::DailyLevelRecipe(day.value_or(0), std::max(0, p.attempt));
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "%s %s:%02d, seed %u (try %d of %d), par %.2f s (%d death%s), %d bot tries",
                game::WeekdayName(game::Weekday(day.value_or(0))), r.mode.c_str(), r.number, p.seed,
                p.attempt + 1, game::kDailyTries, p.replay.outcome.time, p.replay.outcome.deaths,
                p.replay.outcome.deaths == 1 ? "" : "s", p.botTries);
  return buf;
}

bool CanonicalDate(const std::string& text) {
  const auto day = game::ParseDate(text);
  return day && game::FormatDate(*day) == text;
}

}  // namespace

int RunDaily(const Options& o) {
  eng::Log::SetEcho(false);
  if (!CanonicalDate(o.daily)) {
    std::fprintf(stderr, "skystunt: --daily needs a date such as 2027-01-02, got '%s'\n",
                 o.daily.c_str());
    return 2;
  }
  if (!o.print && game::DailyKeptSound(o.daily)) {
    std::printf("skystunt: daily:%s is already made and proved (%s)\n", o.daily.c_str(),
                game::DailyLevelPath(o.daily).string().c_str());
    return 0;
  }
  const auto t0 = std::chrono::steady_clock::now();
  const game::DailyProof proof = ProveDay(o, o.daily, !o.print);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!proof.ok) {
    std::fprintf(stderr, "skystunt: daily:%s has no level: %s\n", o.daily.c_str(),
                 proof.error.c_str());
    return 1;
  }
  std::string error;
  if (!o.record.empty() && !game::WriteReplayFile(o.record, proof.replay, error)) {
    std::fprintf(stderr, "skystunt: cannot write %s: %s\n", o.record.c_str(), error.c_str());
    return 1;
  }
  if (o.print) {
    std::fwrite(proof.levelText.data(), 1, proof.levelText.size(), stdout);
    std::fprintf(stderr, "skystunt: daily:%s: %s, in %.2f s\n", o.daily.c_str(),
                 Describe(proof).c_str(), wall);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (!game::KeepDailyProof(proof, error)) {
    std::fprintf(stderr, "skystunt: daily:%s: %s\n", o.daily.c_str(), error.c_str());
    return 1;
  }
  std::printf("skystunt: daily:%s: %s, in %.2f s; kept in %s\n", o.daily.c_str(),
              Describe(proof).c_str(), wall, game::DailyFolder().string().c_str());
  return 0;
}

int EnsureDailyForPlay(const Options& o) {
  game::PlayTarget target;
  std::string error;
  if (o.play.empty() || !game::ParsePlayTarget(o.play, target, error) || !target.IsDaily())
    return 0;
  if (game::DailyKeptSound(target.date)) return 0;
  std::printf("skystunt: making and proving daily:%s\n", target.date.c_str());
  const game::DailyProof proof = ProveDay(o, target.date, false);
  if (!proof.ok) {
    std::fprintf(stderr, "skystunt: daily:%s has no level: %s\n", target.date.c_str(),
                 proof.error.c_str());
    return 1;
  }
  if (!game::KeepDailyProof(proof, error)) {
    std::fprintf(stderr, "skystunt: daily:%s: %s\n", target.date.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

bool IsDailyCheck(const Options& o) {
  return std::any_of(o.checkFiles.begin(), o.checkFiles.end(),
                     [](const std::string& f) { return f.rfind("daily:", 0) == 0; });
}

int RunCheckDaily(const Options& o) {
  eng::Log::SetEcho(false);
  std::vector<int> days;
  for (const std::string& arg : o.checkFiles) {
    const std::string span = arg.rfind("daily:", 0) == 0 ? arg.substr(6) : "";
    const auto dots = span.find("..");
    const std::string from = span.substr(0, dots),
                      to = dots == std::string::npos ? from : span.substr(dots + 2);
    if (!CanonicalDate(from) || !CanonicalDate(to) ||
        *game::ParseDate(to) < *game::ParseDate(from) ||
        *game::ParseDate(to) - *game::ParseDate(from) > 3660) {
      std::fprintf(
          stderr,
          "skystunt: --check-levels: days are daily:YYYY-MM-DD or daily:FROM..TO (at most ten "
          "years, level files apart), got '%s'\n",
          arg.c_str());
      return 2;
    }
    for (int d = *game::ParseDate(from); d <= *game::ParseDate(to); ++d) days.push_back(d);
  }
  int broken = 0, seeds = 0, heldKey = 0, candidates = 0;
  double slowest = 0, totalWall = 0, gameSeconds = 0;
  std::vector<double> pars;
  for (int d : days) {
    const std::string date = game::FormatDate(d);
    const auto t0 = std::chrono::steady_clock::now();
    const game::DailyProof proof = ProveDay(o, date, false);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    totalWall += wall;
    slowest = std::max(slowest, wall);
    seeds += int(proof.attempts.size());
    for (const auto& a : proof.attempts) {
      ++candidates;
      if (a.why.find("finishes it") != std::string::npos) ++heldKey;
    }
    if (!proof.ok) {
      ++broken;
      std::printf("FAIL daily:%s: %s (%.2f s)\n", date.c_str(), proof.error.c_str(), wall);
      continue;
    }
    pars.push_back(proof.replay.outcome.time);
    gameSeconds += double(proof.frames) * 0.02;
    std::printf("ok   daily:%s: %s, %.0f s of game, %.2f s\n", date.c_str(),
                Describe(proof).c_str(), double(proof.frames) * 0.02, wall);
    std::fflush(stdout);
  }
  std::sort(pars.begin(), pars.end());
  const auto at = [&](double q) {
    return pars.empty() ? 0.0 : pars[std::size_t(q * double(pars.size() - 1))];
  };
  std::printf(
      "skystunt: %zu day%s checked, %d without a level; %d seeds tried (%.2f a day), %d of them "
      "finished "
      "by one held key; %.2f s a day (slowest %.2f s; %.0f s of game simulated a day); par min "
      "%.2f, "
      "median %.2f, max %.2f s\n",
      days.size(), days.size() == 1 ? "" : "s", broken, seeds,
      days.empty() ? 0.0 : double(seeds) / double(days.size()), heldKey,
      days.empty() ? 0.0 : totalWall / double(days.size()), slowest,
      days.empty() ? 0.0 : gameSeconds / double(days.size()), at(0), at(0.5), at(1));
  (void)candidates;
  return broken ? 1 : 0;
}

}  // namespace app
