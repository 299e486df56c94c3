#include "game/replay/DailyProof.h"

#include <filesystem>

#include "engine/core/Content.h"
#include "engine/platform/Files.h"
#include "game/core/DailyStore.h"
#include "game/menus/DailyCalendar.h"
#include "game/track/DailyRecipe.h"
#include "game/track/LevelFile.h"

namespace game {

DailyProof ProveDailyLevel(const std::string& date, const DailyJudge& judge,
                           const std::string& scratch,
                           const std::function<void(const std::string&)>& progress) {
  DailyProof proof;
  proof.date = date;
  const std::optional<int> day = ParseDate(date);
  if (!day || FormatDate(*day) != date) {
    proof.error = "'" + date + "' is not a date such as 2027-01-02";
    return proof;
  }
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(scratch) / "daily";
  std::filesystem::create_directories(folder, ec);
  PlayTarget target;
  target.mode = "daily";
  target.date = date;
  target.file = (folder / (date + ".level.json")).string();

  for (int attempt = 0; attempt < kDailyTries && !proof.ok; ++attempt) {
    DailyAttempt a;
    a.attempt = attempt;
    const LevelRecipe recipe = DailyLevelRecipe(*day, attempt);
    a.seed = recipe.seed;
    LevelDoc doc;
    std::string error;
    if (!ComposeLevel(recipe, doc, error)) {
      proof.error = error;
      break;
    }
    const std::string text = WriteLevelFile(doc);
    if (!eng::WriteFileAtomic(target.file, text, &error)) {
      proof.error = "cannot write " + target.file + ": " + error;
      break;
    }
    DailyJudgement j = judge(target, doc);
    a.botTries = j.botTries;
    proof.botTries += j.botTries;
    proof.frames += j.frames;
    if (!j.fault.empty()) {
      proof.error = j.fault;
      break;
    }
    a.proved = j.proved;
    a.why = j.proved ? "" : j.why;
    proof.attempts.push_back(a);
    if (progress)
      progress("daily:" + date + " seed " + std::to_string(a.seed) + ": " +
               (a.proved ? "proved" : a.why) + " (" + std::to_string(a.botTries) + " bot tries)");
    if (!j.proved) continue;
    proof.ok = true;
    proof.attempt = attempt;
    proof.seed = a.seed;
    proof.levelText = text;
    proof.replay = std::move(j.replay);
  }
  std::filesystem::remove(target.file, ec);
  if (!proof.ok && proof.error.empty())
    proof.error = "none of the day's " + std::to_string(kDailyTries) + " levels could be proved";
  return proof;
}

DailyJudge BotJudge(const BotWorldFor& worlds, const DailyProofOptions& options) {
  return [worlds, options](const PlayTarget& target, const LevelDoc& doc) {
    DailyJudgement j;
    const BotWorld world = worlds(target);
    // The held keys are tried only on a level the bot finishes: most seeds the bot cannot
    // finish, and for those three more runs would be spent for nothing. They are held as a
    // player holds them, with the first vehicle, the one every player has.
    std::string refused;
    BotOptions bo;
    bo.maxTries = options.findTries;
    bo.findTries = options.findTries;
    bo.polishTries = options.polishTries;
    bo.checkWithout = false;
    bo.onFirstFinish = [&]() {
      if (!options.heldKeyRule) return true;
      const std::pair<int, const char*> keys[] = {
          {0, "gas alone"}, {1, "gas and E"}, {-1, "gas and Q"}};
      for (const auto& [tilt, name] : keys) {
        const HeldKeysRun held = RunHeldKeys(world, tilt, 120);
        j.frames += held.frames;
        if (!held.ok) {
          j.fault = held.error;
          return false;
        }
        if (held.outcome.finished) {
          refused = std::string(name) + " finishes it";
          return false;
        }
      }
      return true;
    };
    const BotResult bot = RunBotSearch(world, bo);
    j.botTries = bot.tries;
    j.frames += bot.framesSimulated;
    if (!j.fault.empty()) return j;
    if (!refused.empty()) {
      j.why = refused;
      return j;
    }
    const LevelDoc* level = doc.Find("level");
    const LevelDoc* chances = level ? level->Find("survivalChances") : nullptr;
    if (!bot.ok) {
      // Only a search that ran and found nothing is the level's fault; a world that cannot be
      // set up will not be mended by another seed.
      if (bot.error.find("no finishing run") == std::string::npos) j.fault = bot.error;
      j.why = "the bot did not finish it";
      return j;
    }
    if (chances && bot.replay.outcome.deaths >= int(chances->Number())) {
      j.why = "the bot needed its last life";
      return j;
    }
    j.proved = true;
    j.replay = bot.replay;
    return j;
  };
}

bool KeepDailyProof(const DailyProof& proof, std::string& error) {
  if (!proof.ok) {
    error = "the day has no proved level";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(DailyFolder(), ec);
  std::string why;
  if (!eng::WriteFileAtomic(DailyLevelPath(proof.date), proof.levelText, &why)) {
    error = "cannot write " + DailyLevelPath(proof.date).string() + ": " + why;
    return false;
  }
  return WriteReplayFile(DailyReplayPath(proof.date).string(), proof.replay, error);
}

}  // namespace game

namespace game {

bool DailyKeptSound(const std::string& date, std::string* why) {
  std::string error;
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  if (!DailyIsKept(date)) return fail("not made yet");
  const std::string level = DailyLevelPath(date).string();
  if (const auto faults = CheckLevelPath(level); !faults.empty()) return fail(faults.front());
  Replay proof;
  if (!ReadReplayFile(DailyReplayPath(date).string(), proof, error)) return fail(error);
  const std::string hash = LevelFileHash(level, error);
  if (proof.level != "daily:" + date || hash.empty() || proof.levelHash != hash ||
      !proof.outcome.finished)
    return fail("the proof is not a finished run on this level file");
    // A proof stands for the game that made it: another version, or a first vehicle tuned since,
    // may no longer drive the run the same, so the day is proved again.
#ifdef SKYSTUNT_VERSION
  if (proof.gameVersion != SKYSTUNT_VERSION) return fail("proved by version " + proof.gameVersion);
#endif
  const std::string& name = proof.vehicleName;
  if (!name.empty() && name.find('/') == std::string::npos &&
      name.find("..") == std::string::npos) {
    const std::string prefab = eng::ContentPath("prefabs/vehicles/" + name + ".prefab.json");
    std::string ignored;
    if (std::filesystem::exists(prefab) && LevelFileHash(prefab, ignored) != proof.vehicleHash)
      return fail("vehicle '" + name + "' has changed since the day was proved");
  }
  return true;
}

}  // namespace game
