#include "game/track/LevelGenerator.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "game/track/LevelFile.h"

namespace game {

// ------------------------------------------------------------------ LevelRandom

LevelRandom::LevelRandom(std::uint64_t seed) {
  auto init = [this](std::uint32_t s) {
    state_[0] = s;
    for (std::uint32_t i = 1; i < 624; ++i)
      state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
  };
  // The seed's 32-bit words, low first (one word of 0 for 0), mixed in as an array key.
  std::vector<std::uint32_t> key;
  for (std::uint64_t s = seed; s; s >>= 32) key.push_back(std::uint32_t(s));
  if (key.empty()) key.push_back(0);
  init(19650218u);
  std::uint32_t i = 1, j = 0;
  const std::uint32_t n = std::uint32_t(key.size());
  for (std::uint32_t k = 624 > n ? 624 : n; k; --k) {
    state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1664525u)) + key[j] + j;
    ++i;
    ++j;
    if (i >= 624) {
      state_[0] = state_[623];
      i = 1;
    }
    if (j >= n) j = 0;
  }
  for (std::uint32_t k = 623; k; --k) {
    state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1566083941u)) - i;
    ++i;
    if (i >= 624) {
      state_[0] = state_[623];
      i = 1;
    }
  }
  state_[0] = 0x80000000u;
}

std::uint32_t LevelRandom::Next32() {
  if (next_ >= 624) {
    for (int k = 0; k < 624; ++k) {
      const std::uint32_t y = (state_[k] & 0x80000000u) | (state_[(k + 1) % 624] & 0x7fffffffu);
      state_[k] = state_[(k + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
    }
    next_ = 0;
  }
  std::uint32_t y = state_[next_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

double LevelRandom::Uniform() {
  const std::uint32_t a = Next32() >> 5, b = Next32() >> 6;
  return (double(a) * 67108864.0 + double(b)) * (1.0 / 9007199254740992.0);
}

int LevelRandom::Below(int n) {
  if (n <= 1) return 0;
  int bits = 0;
  while ((std::uint32_t(n) >> bits) != 0) ++bits;
  for (;;) {
    const std::uint32_t r = Next32() >> (32 - bits);
    if (r < std::uint32_t(n)) return int(r);
  }
}

// ------------------------------------------------------------------ LevelComposer

namespace {

using Doc = LevelDoc;

double Num(const Doc& d) {
  return d.Number();
}
// Halves of whatever number: always a real, as a fraction would be.
Doc Half(const Doc& d) {
  return Doc(Num(d) / 2);
}
Doc Negate(const Doc& d) {
  return d.type() == Doc::Type::Whole ? Doc(-(long long)Num(d)) : Doc(-Num(d));
}

constexpr double kSqrt2 = 1.4142135623730951;

// How much a piece written in a document changes the height: with its kind's defaults for
// what it does not give.
double PieceRise(const Doc& p) {
  const PieceKindDef* kind = FindPieceKind(p.Members().front().first);
  SKY_CHECK(kind, "the generator writes only the piece kinds of kPieceKinds");
  if (kind->level) return 0.0;
  const double length = Num(p.Members().front().second);
  if (kind->riseOfAngle) {
    const Doc* angle = p.Find("angle");
    const Doc* count = p.Find("count");
    return kind->riseOfAngle(float(length), angle ? float(Num(*angle)) : kind->angle,
                             count ? int(Num(*count)) : kind->count);
  }
  const Doc* rise = p.Find("rise");
  return rise ? Num(*rise) : kind->rise;
}

}  // namespace

LevelComposer::LevelComposer(std::string theme, std::uint32_t sceneryseed)
    : theme_(std::move(theme)), scenery_(sceneryseed) {}

std::string LevelComposer::NextName(const std::string& base) {
  return base + std::to_string(++names_);
}

std::string LevelComposer::Piece(const std::string& kind, const Doc& length,
                                 const std::string& name,
                                 std::initializer_list<Doc::Member> fields) {
  Doc p = Doc::Object({{kind, length}});
  if (!name.empty()) p.Set("name", name);
  for (const auto& f : fields) {
    p.Set(f.first, f.second);
  }
  endZ_ += Num(length);
  endY_ += PieceRise(p);
  track_.push_back(std::move(p));
  return name;
}

std::string LevelComposer::Flat(const Doc& length, const std::string& name) {
  return Piece("flat", length, name.empty() ? NextName("f") : name);
}

std::string LevelComposer::Ramp(const Doc& length, const Doc& rise) {
  return Piece("ramp", length, NextName("r"), {{"rise", rise}});
}

std::string LevelComposer::Hill(const Doc& length, const Doc& rise, int count, int runout) {
  const std::string h = Piece("hill", length, NextName("h"), {{"rise", rise}, {"count", count}});
  if (runout) Flat(runout);
  return h;
}

std::string LevelComposer::Steps(const Doc& length, const Doc& rise, int count) {
  return Piece("steps", length, NextName("s"), {{"rise", rise}, {"count", count}});
}

std::string LevelComposer::Jump(const JumpDef& j) {
  const std::string k = Piece("kicker", j.kick, NextName("k"), {{"rise", j.lip}});
  if (j.cam)
    zones_.push_back(
        Doc::Object({{"kind", "camAngle"},
                     {"at", k},
                     {"offset", -8},
                     {"camera", Doc::Object({{"distance", 8}, {"height", 3}, {"angle", 8}})}}));
  Piece("gap", j.gap, "", {{"rise", j.drop}});
  const std::string landing = Piece("ramp", 12, NextName("l"), {{"rise", -1.5}});
  Flat(j.land);
  if (j.appear)
    zones_.push_back(Doc::Object(
        {{"kind", "appear"}, {"at", k}, {"offset", 1}, {"actionTime", 0.04}, {"pieces", landing}}));
  return landing;
}

std::string LevelComposer::HurdleJump(const Doc& lip, const Doc& land, int at) {
  Piece("kicker", 6, NextName("k"), {{"rise", lip}});
  Piece("ramp", 8, NextName("l"), {{"rise", Negate(lip)}});
  const std::string f = Flat(land);
  volumes_.push_back(Doc::Object({{"tag", "Hurdle"}, {"at", f}, {"offset", at - 8}}));
  return f;
}

std::string LevelComposer::Checkpoint(const Doc& length) {
  const std::string f = Flat(length);
  zones_.push_back(Doc::Object({{"kind", "checkPoint"}, {"at", f}, {"offset", 6}}));
  return f;
}

std::string LevelComposer::Boost(const Doc& length) {
  const std::string f = Flat(length);
  volumes_.push_back(Doc::Object({{"tag", "Boost"}, {"at", f}, {"offset", Half(length)}}));
  return f;
}

std::string LevelComposer::LooseBridge(const Doc& length, int count, const Doc& action) {
  const std::string b = Piece("bridge", length, NextName("b"), {{"count", count}});
  zones_.push_back(Doc::Object({{"kind", "blast"},
                                {"at", b},
                                {"offset", -2},
                                {"actionTime", action},
                                {"pieces", b},
                                {"camera", Doc::Object({{"distance", 6}, {"height", 2}})}}));
  return b;
}

std::string LevelComposer::Lift(const Doc& length, const Doc& depth, const Doc& lead,
                                const Doc& time) {
  const std::string before = Flat(lead);
  const std::string f = Flat(length);
  zones_.push_back(Doc::Object({{"kind", "move"},
                                {"at", before},
                                {"offset", 0},
                                {"actionTime", 0.1},
                                {"pieces", f},
                                {"motion", Doc::Object({{"from", Doc::List({0, depth, 0})},
                                                        {"time", time},
                                                        {"ease", "easeOutBack"}})}}));
  return f;
}

std::string LevelComposer::Seesaw(const Doc& length, const Doc& angle, const Doc& period,
                                  const Doc& lead) {
  const std::string before = Flat(lead);
  const std::string f = Flat(length);
  zones_.push_back(Doc::Object({{"kind", "rotate"},
                                {"at", before},
                                {"offset", 0},
                                {"pieces", f},
                                {"motion", Doc::Object({{"rotate", Doc::List({angle, 0, 0})},
                                                        {"time", period},
                                                        {"loop", "pingPong"}})}}));
  return f;
}

std::string LevelComposer::MovingHurdle(const Doc& kick, const Doc& lip, const Doc& gap,
                                        const Doc& drop, const Doc& period, const Doc& phaseFrom,
                                        const Doc& land) {
  const std::string k = Piece("kicker", kick, NextName("k"), {{"rise", lip}});
  Piece("gap", gap, "", {{"rise", drop}});
  volumes_.push_back(Doc::Object({{"tag", "Hurdle"},
                                  {"at", k + ".end"},
                                  {"offset", Half(gap)},
                                  {"y", endY_ - 2},
                                  {"size", Doc::List({6, 2.4, 0.6})},
                                  {"motion", Doc::Object({{"from", Doc::List({0, phaseFrom, 0})},
                                                          {"to", Doc::List({0, 0, 0})},
                                                          {"time", period},
                                                          {"loop", "pingPong"}})}}));
  Piece("ramp", 12, NextName("l"), {{"rise", -1.5}});
  return Flat(land);
}

std::string LevelComposer::FlipGap(const Doc& kick, const Doc& lip, const Doc& gap, const Doc& drop,
                                   const Doc& land) {
  const std::string k = Piece("kicker", kick, NextName("k"), {{"rise", lip}});
  Piece("gap", gap, "", {{"rise", drop}});
  volumes_.push_back(Doc::Object(
      {{"tag", "FlipHurdle"}, {"at", k + ".end"}, {"offset", Half(gap)}, {"y", endY_ - 3.2}}));
  Piece("ramp", 12, NextName("l"), {{"rise", -1.5}});
  return Flat(land);
}

std::string LevelComposer::Crates(const Doc& length, int count, int mass) {
  const std::string f = Flat(length);
  const std::string nm = NextName("crates");
  props_.push_back(Doc::Object({{"name", nm},
                                {"at", f},
                                {"offset", Num(length) * 0.4},
                                {"every", 3},
                                {"repeat", count},
                                {"x", -2.6},
                                {"up", 7},
                                {"size", Doc::List({1.4, 1.4, 1.4})},
                                {"look", "wood"},
                                {"physics", Doc::Object({{"mass", mass}})}}));
  zones_.push_back(Doc::Object(
      {{"kind", "physics"}, {"at", f}, {"offset", -6}, {"actionTime", 0.12}, {"pieces", nm}}));
  return f;
}

std::string LevelComposer::Tunnel(const Doc& length) {
  const std::string f = Flat(length);
  const std::string nm = NextName("roof");
  props_.push_back(Doc::Object({{"name", nm},
                                {"at", f},
                                {"offset", Half(length)},
                                {"up", 4.2},
                                {"size", Doc::List({7, 0.6, length})},
                                {"look", "prop"},
                                {"collider", false}}));
  zones_.push_back(Doc::Object({{"kind", "transparent"},
                                {"at", f},
                                {"offset", 0},
                                {"size", Doc::List({10, 8, length})},
                                {"pieces", nm}}));
  return f;
}

std::string LevelComposer::CurveJump(const Doc& angle, const Doc& gap, const Doc& drop,
                                     const Doc& padAngle, const Doc& pad, const Doc& land) {
  Flat(14);
  Piece("curve", 10, NextName("c"), {{"angle", angle}});
  Piece("gap", gap, "", {{"rise", drop}});
  const std::string landing = Piece("pad", pad, NextName("p"), {{"angle", padAngle}});
  Flat(land);
  return landing;
}

std::string LevelComposer::BigDrop(const Doc& rise, const Doc& land) {
  Flat(16);
  const std::string d = Piece("drop", land, NextName("d"), {{"rise", rise}});
  Flat(16);
  return d;
}

std::string LevelComposer::Elevator(const Doc& rise, const Doc& period, const Doc& pause) {
  Flat(18);
  const std::string e =
      Piece("elevator", 10, NextName("e"), {{"rise", rise}, {"period", period}, {"pause", pause}});
  Flat(20);
  return e;
}

std::string LevelComposer::Gate(const Doc& height, const Doc& period, const Doc& pause) {
  Flat(14);
  const std::string g =
      Piece("gate", 16, NextName("g"), {{"height", height}, {"period", period}, {"pause", pause}});
  Flat(14);
  return g;
}

std::string LevelComposer::Bumps(const Doc& length, const Doc& rise, int count) {
  const std::string b = Piece("bumps", length, NextName("u"), {{"rise", rise}, {"count", count}});
  Flat(16);
  return b;
}

std::string LevelComposer::Finish(const Doc& length) {
  const std::string f = Flat(length, "finish");
  volumes_.push_back(Doc::Object({{"tag", "ExitTrigger"}, {"at", "finish"}, {"offset", 4}}));
  volumes_.push_back(Doc::Object({{"tag", "Confetti"}, {"at", "finish.end"}, {"offset", -8}}));
  return f;
}

double LevelComposer::Lowest() const {
  double y = 0, lo = 0;
  for (const Doc& p : track_) {
    y += PieceRise(p);
    lo = std::min(lo, y);
  }
  return lo;
}

void LevelComposer::AddProp(std::initializer_list<Doc::Member> fields) {
  props_.push_back(Doc::Object(fields));
}

void LevelComposer::Scenery() {
  if (theme_ == "island")
    IslandScenery();
  else if (theme_ == "desert")
    DesertScenery();
  else if (theme_ == "mountain")
    MountainScenery();
  else
    ImpossibleScenery();
}

// The sea, grassy islets with a palm each, and boats going round.
void LevelComposer::IslandScenery() {
  LevelRandom& r = scenery_;
  const int end = int(endZ_);
  AddProp({{"kind", "water"}});
  for (int z = 20; z < end; z += 70) {
    const double x = -14 - r.Uniform() * 8;
    const double deep = 30 + r.Uniform() * 20;
    AddProp({{"at", z},
             {"x", x},
             {"y", -11},
             {"size", Doc::List({16, 5, deep})},
             {"look", "grass"},
             {"collider", false}});
    AddProp({{"at", z + 4},
             {"x", -13},
             {"y", -5.5},
             {"size", Doc::List({0.8, 7, 0.8})},
             {"look", "wood"},
             {"collider", false}});
    AddProp({{"at", z + 4},
             {"x", -13},
             {"y", -1.6},
             {"size", Doc::List({4.5, 1.2, 4.5})},
             {"mesh", "sphere"},
             {"look", "pole"},
             {"color", Doc::List({0.2, 0.6, 0.25})},
             {"collider", false}});
  }
  for (int z = 60; z < end; z += 160)
    AddProp({{"kind", "boatLoop"},
             {"at", z},
             {"x", -30},
             {"y", -10.6},
             {"waypoints", Doc::List({Doc::List({0, 0, -30}), Doc::List({-15, 0, 0}),
                                      Doc::List({0, 0, 30}), Doc::List({15, 0, 0})})}});
}

// A sand floor, dunes far off, and rocks and cacti near the track.
void LevelComposer::DesertScenery() {
  LevelRandom& r = scenery_;
  const int end = int(endZ_);
  AddProp({{"kind", "water"}});
  for (int z = 0; z < end + 60; z += 45) {
    const double h = 6 + r.Uniform() * 8;
    const double x = -30 - r.Uniform() * 20;
    AddProp({{"at", z},
             {"x", x},
             {"y", -12},
             {"size", Doc::List({40, h, 50})},
             {"mesh", "sphere"},
             {"look", "pole"},
             {"color", Doc::List({0.93, 0.75, 0.47})},
             {"collider", false}});
  }
  for (int z = 30; z < end; z += 55) {
    const double x = -12 - r.Uniform() * 6;
    const double tall = 3 + r.Uniform() * 4;
    AddProp({{"at", z},
             {"x", x},
             {"y", -10},
             {"size", Doc::List({4, tall, 5})},
             {"mesh", "sphere"},
             {"look", "rock"},
             {"collider", false}});
    AddProp({{"at", z + 12},
             {"x", -10},
             {"y", -8},
             {"size", Doc::List({0.8, 5, 0.8})},
             {"mesh", "cylinder"},
             {"look", "pole"},
             {"color", Doc::List({0.3, 0.6, 0.3})},
             {"collider", false}});
  }
}

// A snowfield below the track, peaks far behind it, and trees near it.
void LevelComposer::MountainScenery() {
  LevelRandom& r = scenery_;
  const double L = endZ_;
  const int end = int(L);
  const double low = Lowest();
  AddProp({{"at", L / 2},
           {"x", 0},
           {"y", low - 11},
           {"size", Doc::List({400, 1, L + 200})},
           {"look", "pole"},
           {"color", Doc::List({0.93, 0.95, 1.0})},
           {"collider", false}});
  for (int z = 0; z < end + 80; z += 60) {
    // A square turned on its corner, half under the snow, reads as a peak from the side; a
    // smaller one on its tip is the snow cap.
    const double h = 50 + r.Uniform() * 40;
    const double x = -150 - r.Uniform() * 60;
    const double base = low - 10;
    const double top = base + h / kSqrt2;
    AddProp({{"at", z},
             {"x", x},
             {"y", base},
             {"size", Doc::List({30, h, h})},
             {"rotation", Doc::List({45, 0, 0})},
             {"look", "pole"},
             {"color", Doc::List({0.55, 0.6, 0.72})},
             {"collider", false}});
    const double cap = h * 0.3;
    AddProp({{"at", z},
             {"x", x + 1},
             {"y", top - cap / kSqrt2},
             {"size", Doc::List({30, cap, cap})},
             {"rotation", Doc::List({45, 0, 0})},
             {"look", "pole"},
             {"color", Doc::List({0.97, 0.98, 1.0})},
             {"collider", false}});
  }
  for (int z = 10; z < end; z += 28) {
    const double x = -12 - r.Uniform() * 10;
    const double y = low - 10;
    AddProp({{"at", z},
             {"x", x},
             {"y", y + 1.5},
             {"size", Doc::List({0.6, 3, 0.6})},
             {"mesh", "cylinder"},
             {"look", "wood"},
             {"collider", false}});
    AddProp({{"at", z},
             {"x", x},
             {"y", y + 5},
             {"size", Doc::List({3, 5, 3})},
             {"mesh", "sphere"},
             {"look", "pole"},
             {"color", Doc::List({0.12, 0.4, 0.22})},
             {"collider", false}});
  }
}

// Coloured blocks hanging in the void, each spinning about its own axis.
void LevelComposer::ImpossibleScenery() {
  LevelRandom& r = scenery_;
  const int end = int(endZ_);
  const std::vector<Doc> colours = {Doc::List({0.2, 0.95, 0.9}), Doc::List({0.95, 0.25, 0.75}),
                                    Doc::List({0.6, 0.4, 1.0}), Doc::List({1.0, 0.85, 0.2})};
  const std::vector<Doc> axes = {"X", "Y", "Z"};
  for (int z = 0; z < end + 60; z += 26) {
    const double s = 2 + r.Uniform() * 5;
    const Doc col = r.Pick(colours);
    const double x = -18 - r.Uniform() * 40;
    const double y = -10 + r.Uniform() * 30;
    const double rx = r.Uniform() * 90;
    const double ry = r.Uniform() * 90;
    const Doc axis = r.Pick(axes);
    const double speed = 20 + r.Uniform() * 40;
    AddProp({{"at", z},
             {"x", x},
             {"y", y},
             {"size", Doc::List({s, s, s})},
             {"rotation", Doc::List({rx, ry, 0})},
             {"look", "pole"},
             {"color", col},
             {"collider", false},
             {"spin", Doc::Object({{"axis", axis}, {"speed", speed}})}});
  }
}

LevelDoc LevelComposer::Document() {
  Scenery();
  auto list = [](const std::vector<Doc>& v) {
    Doc d = Doc::List();
    for (const Doc& e : v) d.Push(e);
    return d;
  };
  return Doc::Object({{"theme", theme_},
                      {"level", level},
                      {"track", list(track_)},
                      {"volumes", list(volumes_)},
                      {"zones", list(zones_)},
                      {"props", list(props_)}});
}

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
