#include "game/track/LevelComposer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Check.h"
#include "game/track/PieceKinds.h"

namespace game {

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

}  // namespace game
