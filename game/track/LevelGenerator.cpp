#include "game/track/LevelGenerator.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "game/track/LevelFile.h"

namespace game {

using Doc = LevelDoc;

// ------------------------------------------------------------------ the modes

namespace {

struct ModeDef {
  int win0, win1;              // the win reward of the first and the last level
  int chances0, chances1;      // survival chances, first and last
  int countdownFrom;           // the first level with a clock
  bool failOnTime;             // running out of time loses the level
  int length0, length1;        // sections, first and last level
  int clockBonus;              // the clock's reward on top of the level's place in the mode
  double parFactor, parExtra;  // the clock allows par * factor + extra seconds
};

// The modes the generator composes, in the order they are played.
// The clock tightens with the mode: island allows a careful run at well over twice the bot's
// time, impossible little more than one and a half.
const std::pair<const char*, ModeDef> kModes[] = {
    // The rewards are set against the vehicle prices (tools/menus/make_menu_scenes.py): a
    // player who finishes every level once can buy the last vehicle around the end of
    // mountain, and not before the end of desert.
    {"island", {200, 550, 3, 3, 6, false, 6, 10, 0, 2.2, 15}},
    {"desert", {600, 1300, 3, 4, 3, false, 8, 12, 2, 2.0, 10}},
    {"mountain", {2000, 3200, 4, 4, 1, false, 7, 10, 4, 1.8, 8}},
    {"impossible", {3400, 5200, 5, 5, 1, true, 8, 11, 6, 1.6, 6}},
};

// Null for a mode the generator does not compose.
const ModeDef* FindMode(const std::string& name) {
  for (const auto& [mode, def] : kModes)
    if (name == mode) return &def;
  return nullptr;
}

// "island, desert, mountain or impossible", for messages.
std::string ModeList() {
  std::string list;
  for (std::size_t i = 0; i < std::size(kModes); ++i)
    list += (i == 0                       ? ""
             : i + 1 == std::size(kModes) ? " or "
                                          : ", ") +
            std::string(kModes[i].first);
  return list;
}

const char* Instruction(const std::string& mode, int n) {
  static const std::map<std::pair<std::string, int>, const char*> texts = {
      {{"island", 3}, "Hills throw you up: hold Q / E in the air\nto come down on your wheels."},
      {{"island", 5}, "The bridge ahead is loose.\nDon't slow down on it!"},
      {{"island", 6}, "Beat the clock: the faster you finish,\nthe bigger the time bonus."},
      {{"desert", 1}, "Welcome to the desert: wider gaps\nand bridges that blow up behind you."},
      {{"desert", 5}, "Red bars are deadly.\nHit the ramp at full speed to fly over them."},
      {{"mountain", 1}, "Mountain roads move: pieces rise,\nrock and sink. Keep going!"},
      {{"mountain", 6}, "The climbs are steep.\nFull gas, and lean forward at the top."},
      {{"impossible", 1}, "Nothing here holds still.\nRun out of time and the level is lost!"},
  };
  const auto it = texts.find({mode, n});
  return it == texts.end() ? nullptr : it->second;
}

// Round half to even, as the first tool did.
long long RoundEven(double x) {
  const double f = std::floor(x);
  const double diff = x - f;
  if (diff > 0.5) return (long long)f + 1;
  if (diff < 0.5) return (long long)f;
  return ((long long)f % 2 == 0) ? (long long)f : (long long)f + 1;
}

// The levels with a piece to wait for half way: every one past the first island lessons, so
// that no key held from the start gets through on its own.
bool WaitsOnTheWay(const std::string& mode, int n) {
  return mode != "island" || n >= 3;
}

// Each mode's last level ends in a set piece of its own, laid out here by hand.
void SetPiece(LevelComposer& c, const std::string& mode) {
  c.Checkpoint(26);
  if (mode == "island") {
    // The long hop: a big launch over open water onto a sloped pad, a gate, a washboard home.
    c.CurveJump(24, 18, -3, -12, 16);
    c.Gate(2.5, 0.8, 1.6);
    c.Bumps(16, 0.4, 4);
  } else if (mode == "desert") {
    // The canyon: off the cliff, through the gate, over the gorge, up the lift.
    c.BigDrop(-10);
    c.Gate(3, 0.6, 1.5);
    c.CurveJump(28, 16, -3, -16);
    c.Elevator(4, 2.0, 1.2);
  } else if (mode == "mountain") {
    // The climb: two lifts up the face, each on its own clock, then the long way down.
    c.Elevator(4, 2.0, 2.0);
    c.Checkpoint(26);
    c.Elevator(5, 2.2, 2.2);
    c.BigDrop(-14);
    c.CurveJump(30, 16, -4, -20);
  } else {
    // Everything at once.
    c.Gate(3.5, 0.5, 1.0);
    c.Elevator(6, 1.6, 0.8);
    c.CurveJump(34, 18, -5, -22, 10);
    c.Checkpoint(26);
    c.Bumps(20, 0.8, 6);
    c.BigDrop(-16);
    c.Gate(3.5, 0.5, 1.0);
  }
}

}  // namespace

const std::vector<std::string>& GeneratorModes() {
  static const std::vector<std::string> modes = [] {
    std::vector<std::string> names;
    for (const auto& [mode, def] : kModes) names.emplace_back(mode);
    return names;
  }();
  return modes;
}

std::vector<std::function<void()>> SectionPool(LevelComposer& c, const std::string& mode, int n,
                                               LevelRandom& r) {
  const double d = std::min(1.0, (n - 1) / 9.0);  // 0 .. 1 through a mode's first ten, then held
  using J = LevelComposer::JumpDef;
  std::vector<std::function<void()>> pool;
  auto jump = [&c, &r, d] {
    J j;
    j.lip = 1.1 + 0.2 * r.Uniform();
    j.gap = int(9 + 5 * d + 3 * r.Uniform());
    j.land = 22;
    j.cam = r.Uniform() < 0.3;
    c.Jump(j);
  };
  auto fixedJump = [&c](Doc lip, Doc gap, Doc drop, bool cam, bool appear) {
    return [&c, lip, gap, drop, cam, appear] {
      J j;
      j.lip = lip;
      j.gap = gap;
      j.drop = drop;
      j.land = 22;
      j.cam = cam;
      j.appear = appear;
      c.Jump(j);
    };
  };
  pool.push_back(jump);
  pool.push_back(jump);
  pool.push_back([&c] { c.Boost(20); });
  pool.push_back([&c, &r] {
    const double length = 30 + 6 * r.Uniform();
    const double rise = 1.8 + 0.8 * r.Uniform();
    c.Hill(length, rise);
  });
  if (mode == "island") {
    pool.push_back([&c] { c.Steps(12, -1.5, 3); });
    if (n >= 4) pool.push_back([&c] { c.LooseBridge(30, 12, 0.18); });
    if (n >= 6) {
      pool.push_back([&c] { c.Lift(14, -8, 16); });
      pool.push_back([&c] { c.Crates(30, 4); });
    }
    if (n >= 7) {
      pool.push_back([&c] { c.Tunnel(26); });
      pool.push_back(fixedJump(1.2, 11, -1.2, false, true));
    }
    if (n >= 8) pool.push_back([&c] { c.HurdleJump(); });
    if (n >= 3) pool.push_back([&c] { c.Bumps(16, 0.35, 4); });
    if (n >= 4)
      pool.push_back([&c, &r] { c.CurveJump(int(16 + 6 * r.Uniform()), 10, -1.5, -10, 14); });
    if (n >= 5) pool.push_back([&c] { c.Gate(2.5, 0.8, 2.0); });
    if (n >= 7) pool.push_back([&c] { c.Elevator(3, 2.2, 1.6); });
  } else if (mode == "desert") {
    pool.push_back([&c, &r, d] { c.LooseBridge(30 + 6 * r.Uniform(), 13, 0.17 - 0.04 * d); });
    pool.push_back([&c, j = fixedJump(1.2, int(14 + 6 * d), -1.2, true, false)] {
      c.Boost(18);
      j();
    });
    pool.push_back([&c] { c.Crates(28, 5, 10); });
    pool.push_back([&c] { c.Steps(12, -1.5, 3); });
    if (n >= 3) {
      pool.push_back([&c] { c.Tunnel(28); });
      pool.push_back(fixedJump(1.2, 12, -1.2, false, true));
    }
    if (n >= 5) {
      pool.push_back([&c] { c.HurdleJump(); });
      pool.push_back([&c] { c.HurdleJump(1.5); });
    }
    if (n >= 8) pool.push_back([&c] { c.FlipGap(6, 1.4, 14); });
    pool.push_back(
        [&c, &r, d] { c.CurveJump(int(20 + 6 * d + 4 * r.Uniform()), int(12 + 4 * d), -2, -14); });
    pool.push_back([&c, d] { c.BigDrop(int(-8 - 4 * d)); });
    pool.push_back([&c, d] { c.Gate(3, 0.7, 1.8 - 0.4 * d); });
    pool.push_back([&c, d] { c.Bumps(18, 0.45 + 0.2 * d, 5); });
  } else if (mode == "mountain") {
    pool.push_back([&c, &r, d] { c.Lift(14, -8 - 2 * r.Uniform(), 14, 0.8 - 0.3 * d); });
    pool.push_back([&c, d] { c.Seesaw(16, 8 + 4 * d, 1.5 - 0.4 * d); });
    pool.push_back([&c, d] {
      c.Ramp(22, 4 + 3 * d);
      c.Flat(18);
    });
    pool.push_back([&c] { c.LooseBridge(30, 12, 0.13); });
    pool.push_back([&c] { c.Steps(14, -2.5, 5); });
    if (n >= 3) pool.push_back([&c] { c.HurdleJump(); });
    if (n >= 5) pool.push_back([&c, d] { c.MovingHurdle(6, 1.4, 14, -1.4, 1.2 - 0.3 * d); });
    pool.push_back([&c, d] { c.Elevator(int(4 + 2 * d), 2.2 - 0.6 * d, 1.0 - 0.3 * d); });
    pool.push_back([&c, &r, d] { c.CurveJump(int(26 + 6 * d + 4 * r.Uniform()), 14, -3, -22); });
    pool.push_back([&c, d] { c.BigDrop(int(-12 - 4 * d)); });
    pool.push_back([&c] { c.Gate(3, 0.6, 0.9); });
    pool.push_back([&c] { c.Bumps(20, 0.8, 6); });
  } else {
    pool.push_back([&c] { c.Lift(14, -10, 12, 0.5); });
    pool.push_back([&c] { c.Seesaw(16, 12, 1.0); });
    pool.push_back([&c] { c.LooseBridge(32, 14, 0.1); });
    pool.push_back([&c] { c.HurdleJump(1.5); });
    pool.push_back([&c] { c.MovingHurdle(6, 1.4, 14, -1.4, 0.9); });
    pool.push_back([&c] { c.FlipGap(6, 1.5, 14); });
    pool.push_back(fixedJump(1.3, 14, -1.3, false, true));
    pool.push_back([&c] { c.Crates(26, 6, 8); });
    pool.push_back([&c] { c.Tunnel(24); });
    pool.push_back([&c] {
      c.Ramp(22, 6);
      c.Flat(16);
    });
    pool.push_back([&c, j = fixedJump(1.2, 20, -1.5, true, false)] {
      c.Boost(18);
      j();
    });
    pool.push_back([&c] { c.Elevator(6, 1.5, 0.7); });
    pool.push_back([&c, &r] { c.CurveJump(int(32 + 6 * r.Uniform()), 16, -4, -22, 10); });
    pool.push_back([&c] { c.BigDrop(-16); });
    pool.push_back([&c] { c.Gate(3.5, 0.5, 0.8); });
    pool.push_back([&c] { c.Bumps(24, 1.0, 8); });
  }
  return pool;
}

bool ComposeLevel(const LevelRecipe& recipe, LevelDoc& out, std::string& error) {
  const ModeDef* mode = FindMode(recipe.mode);
  if (!mode) {
    error = "no level generator for mode '" + recipe.mode + "' (" + ModeList() + ")";
    return false;
  }
  const int n = recipe.number;
  if (n < 1 || n > 99) {
    error = "level number " + std::to_string(n) + " is outside 1..99";
    return false;
  }
  const ModeDef& m = *mode;
  LevelRandom r(std::uint64_t(recipe.seed) * 1000 + std::uint64_t(n));
  const double d = std::min(1.0, (n - 1) / 9.0);  // levels past the tenth stay at the top
  const int place = recipe.place.value_or(n);
  const double paid = std::clamp(recipe.difficulty.value_or(d), 0.0, 1.0);
  const long long win = RoundEven((m.win0 + (m.win1 - m.win0) * paid) / 50.0) * 50;
  const long long chances = RoundEven(m.chances0 + (m.chances1 - m.chances0) * d);

  LevelComposer c(recipe.mode, recipe.seed);
  c.level.Set("winReward", win);
  c.level.Set("loseReward", win / 10);
  c.level.Set("survivalChances", chances);
  c.level.Set("spawn", Doc::Object({{"at", 6}}));
  if (recipe.countdown && place >= m.countdownFrom) {
    long long seconds = 90;
    // The bot's time sets the clock; without it a generous 90 seconds.
    if (recipe.par)
      seconds = std::min<long long>(500, (long long)(*recipe.par * m.parFactor + m.parExtra));
    c.level.Set("countdown", Doc::Object({{"seconds", seconds},
                                          {"reward", int(4 + 6 * paid + m.clockBonus)},
                                          {"failOnTimeUp", m.failOnTime}}));
  }
  if (recipe.instruction)
    if (const char* text = Instruction(recipe.mode, recipe.lesson.value_or(place)))
      c.level.Set("instruction", text);

  c.Flat(46, "start");
  const std::vector<std::function<void()>> pool = SectionPool(c, recipe.mode, n, r);
  int count = int(m.length0 + (m.length1 - m.length0) * d);
  if (recipe.mode == "impossible" && n == 10)
    count -= 1;             // every mechanism at its hardest: one fewer
  if (n == 10) count -= 2;  // the set piece at the end stands for them
  int last = -1;
  for (int k = 0; k < count; ++k) {
    int pick = r.Below(int(pool.size()));
    while (pick == last) pick = r.Below(int(pool.size()));
    last = pick;
    pool[std::size_t(pick)]();
    if (k % 4 == 3 && k < count - 1) c.Checkpoint(26);
    // Pieces to wait for on the way, a lift a third of the way and a gate two thirds: the
    // brake matters, and a key held from the start meets them as it comes.
    if (recipe.waits && WaitsOnTheWay(recipe.mode, n)) {
      // They hold for less at each end the harder the mode.
      const bool mountain = recipe.mode == "mountain", impossible = recipe.mode == "impossible";
      const double elevatorHold = impossible ? 0.9 : mountain ? 1.0 : 1.4;
      const double gateHold = impossible ? 0.8 : mountain ? 0.9 : 1.3;
      if (k == count / 3)
        c.Elevator(recipe.mode == "island" ? 3 : impossible ? 5 : 4, 2.0, elevatorHold);
      if (k == (2 * count) / 3) c.Gate(recipe.mode == "island" ? 2.5 : 3, 0.6, gateHold);
    }
  }
  if (n == 10) SetPiece(c, recipe.mode);
  c.Flat(20);
  c.Finish();
  out = c.Document();
  return true;
}

std::string GenerateLevelFile(const LevelRecipe& recipe, std::string& error) {
  LevelDoc doc;
  if (!ComposeLevel(recipe, doc, error)) return "";
  return WriteLevelFile(doc);
}

}  // namespace game
