#include "game/track/LevelFile.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Check.h"
#include "engine/core/Content.h"
#include "engine/core/Math.h"
#include "engine/data/Reflect.h"
#include "engine/data/internal/FieldLoader.h"
#include "engine/platform/Files.h"
#include "game/track/MRS_Manager.h"
#include "game/track/Themes.h"
#include "game/track/internal/LevelFileReader.h"

namespace game {

namespace {

using namespace levelfile;

// Limits that keep a hand-written (or hostile) file from building millions of objects.
constexpr int kMaxPieces = 2000;
// Bounds the "count" of one piece, which becomes its number of treads, bridge planks or hill
// slabs.
constexpr int kMaxCount = 200;
// Applies to a piece, a "use" entry, a volume and a prop alike. Repeats multiply through nested
// lists, so kMaxPieces still has to cap the total.
constexpr int kMaxRepeat = 100;
// Bounds a piece's length, an offset and the spacing of repeats. A numeric "at" may go up to 100
// times this, because it measures along a track made of many pieces.
constexpr float kMaxLength = 2000;
// Ends the recursion in ReadPiece when a defined list names itself, directly or through another
// list.
constexpr int kMaxDefineDepth = 8;
// What one file may build in all (pieces, their tiles and pillars, volumes, zones, props).
constexpr double kMaxObjects = 20000;

// The ranges LevelRecord::ReflectSettings gives the members of one record: the file is held
// to the bounds of a scene's level entry, which are written only there.
class SettingRanges : public eng::data::Visitor {
 public:
  explicit SettingRanges(LevelRecord& record) { record.ReflectSettings(*this); }
  eng::data::Range Of(const int& member) const {
    const eng::data::Range* range = nullptr;
    for (const auto& [at, r] : ranges_)
      if (at == &member) range = &r;
    SKY_CHECK(range, "give the level setting its range in LevelRecord::ReflectSettings");
    return *range;
  }
  void RangedInt(std::string_view, int& value, eng::data::Range range) override {
    ranges_.emplace_back(&value, range);
  }

 private:
  std::vector<std::pair<const int*, eng::data::Range>> ranges_;
};

// Reads the placement keys of an entry ("at", "offset", "x", "up", "y").
void ReadPlacement(Reader& r, Placement& p) {
  if (const Json* at = r.Get("at")) {
    if (at->is_number()) {
      const double z = at->get<double>();
      if (!(z >= -kMaxLength && z <= 100 * kMaxLength))
        r.Fault("at", "out of range");
      else
        p.atZ = float(z);
    } else if (at->is_string() && !at->get<std::string>().empty()) {
      std::string name = at->get<std::string>();
      const std::string endSuffix = ".end";
      if (name.size() > endSuffix.size() &&
          name.compare(name.size() - endSuffix.size(), endSuffix.size(), endSuffix) == 0) {
        p.atEnd = true;
        name.resize(name.size() - endSuffix.size());
      }
      p.atPiece = name;
    } else {
      r.Fault("at", std::string("expected a distance along the track or a piece name, found ") +
                        KindName(*at));
    }
  }
  r.Number("offset", p.offset, -kMaxLength, kMaxLength);
  r.Number("x", p.x, -500, 500);
  r.Number("up", p.up, -500, 500);
  if (r.Has("y")) {
    float y = 0;
    r.Number("y", y, -5000, 5000);
    p.y = y;
  }
}

void ReadMotion(const Json& j, const std::string& where, const std::string& field, Faults& faults,
                MotionDef& m) {
  if (!j.is_object()) {
    faults.Add(where, field, std::string("expected an object, found ") + KindName(j));
    return;
  }
  Reader r(j, where, faults, field + ".");
  if (r.Has("from") || r.Has("to")) {
    m.move = true;
    r.Vec3("from", m.from, -1000, 1000);
    r.Vec3("to", m.to, -1000, 1000);
  }
  if (r.Has("rotate")) {
    m.rotate = true;
    r.Vec3("rotate", m.angles, -3600, 3600);
  }
  if (r.Has("turns")) {
    if (m.rotate) r.Fault("turns", "give either \"rotate\" or \"turns\", not both");
    m.rotate = true;
    m.turns = true;
    r.Vec3("turns", m.angles, -100, 100);
  }
  if (r.Has("scale")) {
    m.scale = true;
    r.Vec3("scale", m.scaleTo, 0, 100);
  }
  r.Number("time", m.time, 0.01f, 600);
  RegisterMotionEnums();
  r.EnumName<EaseType>("ease", m.ease);
  r.EnumName<LoopType>("loop", m.loop);
  if (const Json* pause = r.Get("pause")) {
    eng::Vec3 unused;
    if (pause->is_number() && pause->get<double>() >= 0 && pause->get<double>() <= 600) {
      m.pause = pause->get<float>();
    } else if (pause->is_array() && pause->size() == 2 && (*pause)[0].is_number() &&
               (*pause)[1].is_number() && (*pause)[0].get<double>() >= 0 &&
               (*pause)[1].get<double>() >= (*pause)[0].get<double>() &&
               (*pause)[1].get<double>() <= 600) {
      m.pauseMin = (*pause)[0].get<float>();
      m.pauseMax = (*pause)[1].get<float>();
    } else {
      r.Fault("pause", "expected seconds (a fixed pause) or [min, max] (a random pause), 0 to 600");
    }
    (void)unused;
  }
  r.Bool("realTime", m.ignoreTimeScale);
  if (!m.move && !m.rotate && !m.scale)
    faults.Add(where, field, "a motion needs \"from\"/\"to\", \"rotate\", \"turns\" or \"scale\"");
  r.Finish();
}

std::string Article(const char* name) {
  return std::string(std::strchr("aeiou", name[0]) ? "an " : "a ") + name;
}

// "a curve or a pad": the kinds the test holds for, for messages.
std::string KindsThat(bool (*test)(const PieceKindDef&)) {
  std::vector<std::string> names;
  for (const PieceKindDef& k : kPieceKinds)
    if (test(k)) names.push_back(Article(k.name));
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i)
    out += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return out;
}

std::string AllKindNames() {
  std::string out;
  for (const PieceKindDef& k : kPieceKinds) out += std::string(out.empty() ? "" : ", ") + k.name;
  return out;
}

bool Angled(const PieceKindDef& k) {
  return k.riseOfAngle != nullptr;
}
bool Timed(const PieceKindDef& k) {
  return k.timed;
}
bool Walled(const PieceKindDef& k) {
  return k.walled;
}

// The fields of a piece past its kind and length, with its kind's defaults and rules.
void ReadKindFields(Reader& r, const PieceKindDef& def, PieceDef& p) {
  p.rise = def.rise;
  p.count = def.count ? def.count : std::max(1, int(std::lround(p.length / 2)));
  p.angle = def.angle;
  p.period = def.period;
  p.pause = def.pause;
  const bool angled = Angled(def);
  if (angled && r.Has("rise")) r.Fault("rise", KindsThat(Angled) + " rises by its \"angle\"");
  if (!angled) r.Number("rise", p.rise, -500, 500);
  r.Int("count", p.count, 1, kMaxCount);
  if (angled)
    r.Number("angle", p.angle, def.minAngle, def.maxAngle);
  else if (r.Has("angle"))
    r.Fault("angle", "only " + KindsThat(Angled) + " has an angle");
  if (def.timed) {
    r.Number("period", p.period, 0.2f, 30);
    r.Number("pause", p.pause, 0, 30);
  } else {
    const std::string clocked = "only " + KindsThat(Timed) + " moves on a clock";
    if (r.Has("period")) r.Fault("period", clocked);
    if (r.Has("pause")) r.Fault("pause", clocked);
  }
  if (def.walled)
    r.Number("height", p.height, 0.5f, 20);
  else if (r.Has("height"))
    r.Fault("height", "only " + KindsThat(Walled) + " has a height");
  if (def.riseRule == RiseRule::belowZero && p.rise >= 0)
    r.Fault("rise", Article(def.name) + " " + def.riseWhy + ": its rise is below 0");
  if (def.riseRule == RiseRule::notZero && p.rise == 0)
    r.Fault("rise", Article(def.name) + " " + def.riseWhy + ": its rise is not 0");
  if (angled) p.rise = def.riseOfAngle(p.length, p.angle, p.count);
  r.Number("width", p.width, 0.5f, 100);
  r.Number("thickness", p.thickness, 0.1f, 50);
  r.Named("look", p.look, "look");
  if (p.look.empty()) p.look = def.look;
  if (def.notSteep && std::abs(p.rise) > p.length * 3)
    r.Fault("rise", "steeper than a wall (more than three times the length)");
}

const std::vector<std::pair<const char*, ZoneKind>> kZoneKinds = {
    {"blast", ZoneKind::blast},       {"move", ZoneKind::move},
    {"appear", ZoneKind::appear},     {"transparent", ZoneKind::transparent},
    {"camAngle", ZoneKind::camAngle}, {"checkPoint", ZoneKind::checkPoint},
    {"rotate", ZoneKind::rotate},     {"physics", ZoneKind::physics}};

const std::vector<std::pair<const char*, std::string>> kVolumeTags = {
    {"Boost", "Boost"},       {"CheckPoint", "CheckPoint"},
    {"Confetti", "Confetti"}, {"ExitTrigger", "ExitTrigger"},
    {"DeadZone", "DeadZone"}, {"FlipHurdle", "FlipHurdle"},
    {"Hurdle", "Hurdle"}};

// The themes' own names, as Choice takes them.
const std::vector<std::pair<const char*, std::string>>& ThemeChoices() {
  static const auto choices = [] {
    std::vector<std::pair<const char*, std::string>> c;
    for (const char* name : ThemeNames()) c.emplace_back(name, name);
    return c;
  }();
  return choices;
}

class Parser {
 public:
  Parser(const Json& doc, LevelFile& out, Faults& faults) : doc_(doc), out_(out), faults_(faults) {}

  void Run() {
    if (!doc_.is_object()) {
      faults_.Add("", "", std::string("a level file is one JSON object, found ") + KindName(doc_));
      return;
    }
    Reader top(doc_, "", faults_);
    top.Choice<std::string>("theme", out_.record.theme, ThemeChoices());
    if (!top.Has("theme"))
      faults_.Add("", "theme", "missing (one of " + Quoted(ThemeChoices()) + ")");
    top.Number("deadZoneDepth", out_.deadZoneDepth, 1, 500);
    if (const Json* d = top.Get("define")) ReadDefines(*d);
    if (const Json* t = top.Get("track"))
      ReadTrack(*t);
    else
      faults_.Add("", "track", "missing: a level needs a track of at least one piece");
    if (const Json* l = top.Get("level"))
      ReadLevel(*l);
    else
      faults_.Add("", "level", "missing (rewards, survival chances, spawn)");
    if (const Json* v = top.Get("volumes"))
      ReadList(*v, "volumes", [&](const Json& e, int i) { ReadVolume(e, i); });
    if (const Json* z = top.Get("zones"))
      ReadList(*z, "zones", [&](const Json& e, int i) { ReadZone(e, i); });
    if (const Json* p = top.Get("props"))
      ReadList(*p, "props", [&](const Json& e, int i) { ReadProp(e, i); });
    top.Finish();
    CheckWhole();
  }

 private:
  void ReadList(const Json& j, const char* field,
                const std::function<void(const Json&, int)>& each) {
    if (!j.is_array())
      return faults_.Add("", field, std::string("expected a list, found ") + KindName(j));
    for (std::size_t i = 0; i < j.size() && !faults_.stop(); ++i) each(j[i], int(i));
  }

  void ReadDefines(const Json& d) {
    if (!d.is_object())
      return faults_.Add(
          "", "define",
          std::string("expected an object of named piece lists, found ") + KindName(d));
    for (auto it = d.begin(); it != d.end(); ++it) {
      if (!it->is_array() || it->empty())
        faults_.Add("define \"" + it.key() + "\"", "", "expected a non-empty list of track pieces");
      else
        defines_[it.key()] = &*it;
    }
  }

  void ReadTrack(const Json& t) {
    if (!t.is_array() || t.empty())
      return faults_.Add("", "track", "expected a non-empty list of pieces");
    for (std::size_t i = 0; i < t.size() && !faults_.stop(); ++i)
      ReadPiece(t[i], "track piece " + std::to_string(i), int(i), 0, {});
  }

  // Appends the pieces of one entry (a piece, or a "use" of a defined list), repeated.
  void ReadPiece(const Json& e, const std::string& where, int index, int depth,
                 const std::string& inheritedName) {
    if (!e.is_object())
      return faults_.Add(where, "", std::string("expected an object, found ") + KindName(e));
    Reader r(e, where, faults_);
    int repeat = 1;
    r.Int("repeat", repeat, 1, kMaxRepeat);
    std::string name = inheritedName;
    r.String("name", name);
    if (r.Has("use")) {
      std::string use;
      r.String("use", use);
      auto it = defines_.find(use);
      if (it == defines_.end()) {
        r.Fault("use", "no piece list \"" + use + "\" in \"define\"");
      } else if (depth >= kMaxDefineDepth) {
        r.Fault("use", "piece lists nest deeper than " + std::to_string(kMaxDefineDepth) +
                           " (a list that uses itself?)");
      } else {
        for (int k = 0; k < repeat && !faults_.stop(); ++k)
          for (std::size_t i = 0; i < it->second->size(); ++i)
            ReadPiece((*it->second)[i],
                      where + " (\"" + use + "\" piece " + std::to_string(i) + ")", index,
                      depth + 1, name);
      }
      r.Finish();
      return;
    }
    PieceDef p;
    p.fileIndex = index;
    p.name = name;
    int kinds = 0;
    const PieceKindDef* def = &kPieceKinds[0];
    for (const PieceKindDef& k : kPieceKinds) {
      if (!r.Has(k.name)) continue;
      ++kinds;
      def = &k;
      p.kind = k.kind;
      r.Number(k.name, p.length, 0.1f, kMaxLength);
    }
    if (kinds != 1) {
      faults_.Add(where, "",
                  kinds == 0
                      ? "a piece needs one kind with its length (" + AllKindNames() + ") or \"use\""
                      : "a piece has exactly one kind");
      r.Finish();
      return;
    }
    ReadKindFields(r, *def, p);
    r.Finish();
    for (int k = 0; k < repeat; ++k) {
      if (int(out_.pieces.size()) >= kMaxPieces) {
        faults_.Add(where, "", "more than " + std::to_string(kMaxPieces) + " pieces in the track");
        return;
      }
      out_.pieces.push_back(p);
    }
  }

  void ReadLevel(const Json& l) {
    if (!l.is_object())
      return faults_.Add("", "level", std::string("expected an object, found ") + KindName(l));
    Reader r(l, "level", faults_);
    LevelRecord& rec = out_.record;
    const SettingRanges ranges(rec);
    r.Int("winReward", rec.winReward, ranges.Of(rec.winReward));
    r.Int("loseReward", rec.loseReward, ranges.Of(rec.loseReward));
    r.Int("survivalChances", rec.survivalChances, ranges.Of(rec.survivalChances));
    if (const Json* s = r.Get("spawn")) {
      if (s->is_number()) {
        out_.spawn.atZ = s->get<float>();
      } else if (s->is_object()) {
        Reader sr(*s, "level", faults_, "spawn.");
        ReadPlacement(sr, out_.spawn);
        sr.Number("pitch", out_.spawnPitch, -90, 90);
        sr.Finish();
      } else {
        r.Fault("spawn", "expected a distance along the track or an object with \"at\"");
      }
    } else {
      out_.spawn.atZ = 4;
    }
    if (const Json* fin = r.Get("finish")) {
      Placement p;
      if (fin->is_number()) {
        p.atZ = fin->get<float>();
      } else if (fin->is_string()) {
        Json wrapped = {{"at", *fin}};
        Reader fr(wrapped, "level", faults_, "finish.");
        ReadPlacement(fr, p);
      } else if (fin->is_object()) {
        Reader fr(*fin, "level", faults_, "finish.");
        ReadPlacement(fr, p);
        fr.Finish();
      } else {
        r.Fault("finish", "expected a distance, a piece name or an object with \"at\"");
      }
      out_.finish = p;
    }
    if (const Json* c = r.Get("countdown")) {
      if (!c->is_object()) {
        r.Fault("countdown", "expected an object with \"seconds\"");
      } else {
        Reader cr(*c, "level", faults_, "countdown.");
        rec.isTimeBased = true;
        cr.Bool("on", rec.isTimeBased);
        if (!cr.Has("seconds")) cr.Fault("seconds", "missing");
        cr.Int("seconds", rec.timeInSeconds, ranges.Of(rec.timeInSeconds));
        cr.Int("reward", rec.timeReward, ranges.Of(rec.timeReward));
        cr.Bool("failOnTimeUp", rec.failOnTimeUp);
        cr.Finish();
      }
    }
    if (const Json* k = r.Get("kills")) {
      Reader kr(*k, "level", faults_, "kills.");
      if (!kr.ok()) r.Fault("kills", "expected an object");
      rec.isKillingIncluded = true;
      kr.Int("targets", rec.targetsToKill, ranges.Of(rec.targetsToKill));
      kr.Int("reward", rec.perKillReward, ranges.Of(rec.perKillReward));
      kr.Finish();
    }
    if (const Json* o = r.Get("objectives")) {
      Reader orr(*o, "level", faults_, "objectives.");
      if (!orr.ok()) r.Fault("objectives", "expected an object");
      rec.isObjecttiveIncluded = true;
      orr.Int("total", rec.totalObjectives, ranges.Of(rec.totalObjectives));
      orr.Int("reward", rec.perObjectiveReward, ranges.Of(rec.perObjectiveReward));
      orr.Finish();
    }
    if (r.Has("instruction")) {
      r.String("instruction", rec.levelInstruction);
      rec.showInstruction = !rec.levelInstruction.empty();
    }
    r.Finish();
  }

  void ReadVolume(const Json& e, int i) {
    const std::string where = "volume " + std::to_string(i);
    if (!e.is_object())
      return faults_.Add(where, "", std::string("expected an object, found ") + KindName(e));
    Reader r(e, where, faults_);
    VolumeDef v;
    v.fileIndex = i;
    if (!r.Has("tag")) r.Fault("tag", "missing");
    r.Choice<std::string>("tag", v.tag, kVolumeTags);
    ReadPlacement(r, v.at);
    r.Vec3("size", v.size, 0.1f, 5000);
    ReadRepeat(r, v.repeat, v.every);
    if (const Json* m = r.Get("motion")) {
      if (v.tag != "Hurdle" && v.tag != "FlipHurdle")
        r.Fault("motion", "only hurdles and flip hurdles move");
      else
        ReadMotion(*m, where, "motion", faults_, v.motion);
    }
    r.Finish();
    out_.volumes.push_back(v);
  }

  void ReadZone(const Json& e, int i) {
    const std::string where = "zone " + std::to_string(i);
    if (!e.is_object())
      return faults_.Add(where, "", std::string("expected an object, found ") + KindName(e));
    Reader r(e, where, faults_);
    ZoneDef z;
    z.fileIndex = i;
    if (!r.Has("kind")) r.Fault("kind", "missing");
    r.Choice<ZoneKind>("kind", z.kind, kZoneKinds);
    ReadPlacement(r, z.at);
    r.Vec3("size", z.size, 0.1f, 5000);
    r.Number("actionTime", z.actionTime, 0, 60);
    if (const Json* c = r.Get("camera")) {
      Reader cr(*c, where, faults_, "camera.");
      if (!cr.ok())
        r.Fault("camera", "expected an object with \"distance\", \"height\", \"angle\"");
      cr.Number("distance", z.tempDis, -100, 100);
      cr.Number("height", z.tempHeight, -100, 100);
      cr.Number("angle", z.tempAngle, -180, 180);
      cr.Finish();
      if (z.kind == ZoneKind::rotate || z.kind == ZoneKind::checkPoint ||
          z.kind == ZoneKind::transparent)
        r.Fault("camera", "this kind of zone does not re-frame the camera");
    }
    r.Bool("disableMesh", z.disableMesh);
    if (const Json* p = r.Get("pieces")) {
      if (p->is_string()) {
        z.pieces.push_back(p->get<std::string>());
      } else if (p->is_array()) {
        for (auto& n : *p) {
          if (!n.is_string()) {
            r.Fault("pieces", "expected names of pieces or props");
            break;
          }
          z.pieces.push_back(n.get<std::string>());
        }
      } else {
        r.Fault("pieces", "expected a name or a list of names of pieces or props");
      }
    }
    if (const Json* m = r.Get("motion")) {
      if (z.kind != ZoneKind::move && z.kind != ZoneKind::rotate)
        r.Fault("motion", "only move and rotate zones set their pieces in motion");
      else
        ReadMotion(*m, where, "motion", faults_, z.motion);
    } else if (z.kind == ZoneKind::move || z.kind == ZoneKind::rotate) {
      r.Fault("motion", "missing: a move or rotate zone says how its pieces move");
    }
    if (z.kind == ZoneKind::move && !z.motion.move && r.Has("motion"))
      r.Fault("motion", "a move zone's motion needs \"from\" or \"to\"");
    if (z.kind == ZoneKind::rotate && !z.motion.rotate && r.Has("motion"))
      r.Fault("motion", "a rotate zone's motion needs \"rotate\" or \"turns\"");
    r.String("sound", z.sound);
    r.Named("effect", z.effect, "effect");
    const bool needsPieces = z.kind != ZoneKind::camAngle && z.kind != ZoneKind::checkPoint;
    if (needsPieces && z.pieces.empty())
      r.Fault("pieces", "missing: this kind of zone drives pieces");
    if (!needsPieces && !z.pieces.empty()) r.Fault("pieces", "this kind of zone drives no pieces");
    r.Finish();
    out_.zones.push_back(z);
  }

  void ReadProp(const Json& e, int i) {
    const std::string where = "prop " + std::to_string(i);
    if (!e.is_object())
      return faults_.Add(where, "", std::string("expected an object, found ") + KindName(e));
    Reader r(e, where, faults_);
    PropDef p;
    p.fileIndex = i;
    r.Choice<PropKind>(
        "kind", p.kind,
        {{"block", PropKind::block}, {"boatLoop", PropKind::boatLoop}, {"water", PropKind::water}});
    r.String("name", p.name);
    ReadPlacement(r, p.at);
    if (p.kind == PropKind::water) {
      p.size = eng::Vec3(400, 1, 0);  // depth 0: the whole track's length
      p.look = "water";
      p.collider = false;
    }
    if (p.kind == PropKind::boatLoop) p.look = "boat";
    r.Choice<std::string>(
        "mesh", p.mesh,
        {{"box", "box"}, {"wedge", "wedge"}, {"cylinder", "cylinder"}, {"sphere", "sphere"}});
    r.Vec3("size", p.size, 0, 5000);
    r.Vec3("rotation", p.rotation, -3600, 3600);
    r.Named("look", p.look, "look");
    r.Colour("color", p.color);
    r.Bool("collider", p.collider);
    r.Bool("ceiling", p.ceiling);
    r.Choice<std::string>("tag", p.tag, {{"Hurdle", "Hurdle"}, {"Untagged", ""}});
    if (const Json* m = r.Get("motion")) ReadMotion(*m, where, "motion", faults_, p.motion);
    if (const Json* s = r.Get("spin")) ReadSpin(r, *s, where, p);
    r.Bool("scroller", p.scroller);
    if (const Json* ph = r.Get("physics")) ReadPhysics(r, *ph, where, p);
    ReadBoatLoop(r, p);
    ReadRepeat(r, p.repeat, p.every);
    if (p.kind == PropKind::block && (p.size.x <= 0 || p.size.y <= 0 || p.size.z <= 0))
      r.Fault("size", "every side of a block is above 0");
    r.Finish();
    out_.props.push_back(p);
  }

  // A prop turning on its own about one axis.
  void ReadSpin(Reader& r, const Json& s, const std::string& where, PropDef& p) {
    Reader sr(s, where, faults_, "spin.");
    if (!sr.ok()) r.Fault("spin", "expected an object with \"axis\" and \"speed\"");
    p.spin = true;
    sr.Choice<std::string>("axis", p.spinAxis, {{"X", "X"}, {"Y", "Y"}, {"Z", "Z"}});
    sr.Number("speed", p.spinSpeed, -3600, 3600);
    sr.Finish();
  }

  // A prop the physics moves: true, or its mass.
  void ReadPhysics(Reader& r, const Json& ph, const std::string& where, PropDef& p) {
    if (ph.is_boolean()) {
      p.physics = ph.get<bool>();
    } else if (ph.is_object()) {
      Reader pr(ph, where, faults_, "physics.");
      p.physics = true;
      pr.Number("mass", p.mass, 0.01f, 100000);
      pr.Finish();
    } else {
      r.Fault("physics", "expected true or an object with \"mass\"");
    }
    if (p.physics && !p.collider) r.Fault("physics", "a physics prop needs its collider");
  }

  // A boat loop's waypoints and speed.
  void ReadBoatLoop(Reader& r, PropDef& p) {
    if (const Json* w = r.Get("waypoints")) {
      if (p.kind != PropKind::boatLoop) {
        r.Fault("waypoints", "only a boat loop has waypoints");
      } else if (!w->is_array()) {
        r.Fault("waypoints", "expected a list of [x, y, z] points");
      } else {
        for (auto& pt : *w) {
          eng::Vec3 v;
          if (!Reader::ReadVec3(pt, v, -5000, 5000)) {
            r.Fault("waypoints", "expected a list of [x, y, z] points");
            break;
          }
          p.waypoints.push_back(v);
        }
      }
    }
    if (p.kind == PropKind::boatLoop && p.waypoints.size() < 2)
      r.Fault("waypoints", "a boat loop needs at least two waypoints");
    r.Number("speed", p.boatSpeed, 0.1f, 200);
  }

  void ReadRepeat(Reader& r, int& repeat, float& every) {
    r.Int("repeat", repeat, 1, kMaxRepeat);
    r.Number("every", every, 0, kMaxLength);
    if (repeat > 1 && !r.Has("every"))
      r.Fault("every", "missing: the distance between repeated copies");
  }

  // Names and claims across the file.
  void CheckWhole() {
    double objects = 0;
    for (auto& p : out_.pieces) {
      objects += (PieceKindOf(p.kind).oneSlab ? std::ceil(p.length / 4) : 2.0 * p.count) +
                 p.length / 12 + 1;
    }
    for (auto& v : out_.volumes) objects += 4.0 * v.repeat;
    objects += 8.0 * double(out_.zones.size());
    for (auto& p : out_.props) objects += (2.0 + double(p.waypoints.size())) * p.repeat;
    if (objects > kMaxObjects)
      faults_.Add("", "track",
                  "the level would build about " + std::to_string(long(objects)) +
                      " objects, more than " + std::to_string(long(kMaxObjects)));
    std::set<std::string> pieceNames, propNames;
    for (auto& p : out_.pieces)
      if (!p.name.empty()) pieceNames.insert(p.name);
    for (auto& p : out_.props)
      if (!p.name.empty()) propNames.insert(p.name);
    for (auto& n : propNames)
      if (pieceNames.count(n))
        faults_.Add("", "props", "the name \"" + n + "\" is both a piece's and a prop's");
    auto checkAt = [&](const Placement& at, const std::string& where) {
      if (!at.atPiece.empty() && !pieceNames.count(at.atPiece))
        faults_.Add(where, "at", "no piece named \"" + at.atPiece + "\"");
    };
    checkAt(out_.spawn, "level spawn");
    if (out_.finish) checkAt(*out_.finish, "level finish");
    for (auto& v : out_.volumes) checkAt(v.at, "volume " + std::to_string(v.fileIndex));
    for (auto& p : out_.props) checkAt(p.at, "prop " + std::to_string(p.fileIndex));
    std::map<std::string, int> claimedBy;
    for (auto& z : out_.zones) {
      const std::string where = "zone " + std::to_string(z.fileIndex);
      checkAt(z.at, where);
      for (auto& n : z.pieces) {
        if (!pieceNames.count(n) && !propNames.count(n)) {
          faults_.Add(where, "pieces", "no piece or prop named \"" + n + "\"");
          continue;
        }
        auto [it, fresh] = claimedBy.emplace(n, z.fileIndex);
        if (!fresh)
          faults_.Add(where, "pieces",
                      "\"" + n + "\" already belongs to zone " + std::to_string(it->second));
        if (z.kind == ZoneKind::physics && propNames.count(n))
          for (auto& p : out_.props)
            if (p.name == n && !p.collider)
              faults_.Add(where, "pieces", "prop \"" + n + "\" has no collider to fall with");
      }
      for (auto& n : z.pieces)
        for (auto& p : out_.pieces) {
          if (p.name == n && PieceKindOf(p.kind).hollow)
            faults_.Add(where, "pieces",
                        "\"" + n + "\" is " + Article(PieceKindOf(p.kind).name) +
                            ": nothing there to drive");
          if (p.name == n && PieceKindOf(p.kind).timed)
            faults_.Add(where, "pieces",
                        "\"" + n + "\" moves on its own clock; a zone cannot drive it");
        }
    }
  }

  const Json& doc_;
  LevelFile& out_;
  Faults& faults_;
  // Points into doc_, so the document must stay alive and unchanged while the Parser runs.
  std::map<std::string, const Json*> defines_;
};

}  // namespace

bool ParseLevel(std::string_view text, std::string_view label, LevelFile& out,
                std::vector<std::string>& faults, bool allFaults) {
  Faults f{std::string(label), allFaults};
  LevelFile file;
  file.label = std::string(label);
  Json doc;
  try {
    // A number beyond a double's range ("1e400") is kept as a marked text, so that the field
    // that holds it is named in the fault instead of the parse failing as a whole.
    doc = eng::data::internal::ParseContent(std::string(text));
  } catch (const Json::exception& e) {
    // The library's message carries the line and column.
    std::string what = e.what();
    const auto pos = what.find("parse error");
    f.Add("", "", "not valid JSON: " + (pos == std::string::npos ? what : what.substr(pos)));
    faults = std::move(f.list);
    return false;
  }
  Parser(doc, file, f).Run();
  faults = std::move(f.list);
  if (!faults.empty()) return false;
  out = std::move(file);
  return true;
}

// For tools that want every fault at once. An empty result means the text was accepted, and the
// parsed level is thrown away.
std::vector<std::string> CheckLevelText(std::string_view text, std::string_view label) {
  LevelFile unused;
  std::vector<std::string> faults;
  ParseLevel(text, label, unused, faults, true);
  return faults;
}

std::vector<std::string> CheckLevelPath(const std::string& path) {
  const eng::FileRead read = eng::ReadWholeFile(path, eng::kMaxContentFileBytes);
  if (!read.text)
    return {path + ": cannot be read: " + (read.missing ? "there is no such file" : read.error)};
  return CheckLevelText(*read.text, path);
}

bool LevelNameToPath(std::string_view name, std::string& path, std::string& error) {
  const auto slash = name.find('/');
  auto plain = [](std::string_view s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
  };
  if (slash == std::string_view::npos || !plain(name.substr(0, slash)) ||
      !plain(name.substr(slash + 1))) {
    error = "\"" + std::string(name) + "\" is not a level name (<mode>/<NN>, such as island/01)";
    return false;
  }
  path = eng::ContentPath("levels/" + std::string(name) + ".level.json");
  return true;
}

bool IsLevelPath(std::string_view nameOrPath) {
  constexpr std::string_view kSuffix = ".json";
  return nameOrPath.size() > kSuffix.size() && nameOrPath.ends_with(kSuffix);
}

bool LevelPathOf(std::string_view nameOrPath, std::string& path, std::string& error) {
  if (!IsLevelPath(nameOrPath)) return LevelNameToPath(nameOrPath, path, error);
  path = nameOrPath;
  return true;
}

bool ReadLevelText(std::string_view nameOrPath, std::string& path, std::string& text,
                   std::string& error) {
  if (!LevelPathOf(nameOrPath, path, error)) return false;
  auto read = eng::ReadTextFile(path);
  if (!read) {
    error = path + ": cannot be read";
    return false;
  }
  text = std::move(*read);
  return true;
}

bool LoadLevel(std::string_view nameOrPath, LevelFile& out, std::string& error) {
  std::string path, text;
  if (!ReadLevelText(nameOrPath, path, text, error)) return false;
  std::vector<std::string> faults;
  if (!ParseLevel(text, path, out, faults)) {
    error = faults.empty() ? path + ": refused" : faults.front();
    return false;
  }
  return true;
}

void LevelRecord::ReflectSettings(eng::data::Visitor& v) {
  v.Field("winReward", winReward, {0, 50000});
  v.Field("loseReward", loseReward, {0, 50000});
  v.Field("survivalChances", survivalChances, {0, 5});
  v.Field("isKillingIncluded", isKillingIncluded);
  v.Field("targetsToKill", targetsToKill, {0, 100});
  v.Field("perKillReward", perKillReward, {0, 50000});
  v.Field("isObjecttiveIncluded", isObjecttiveIncluded);
  v.Field("totalObjectives", totalObjectives, {0, 100});
  v.Field("perObjectiveReward", perObjectiveReward, {0, 50000});
  v.Field("isTimeBased", isTimeBased);
  v.Field("timeInSeconds", timeInSeconds, {0, 500});
  v.Field("timeReward", timeReward, {0, 500});
  v.Field("failOnTimeUp", failOnTimeUp);
  v.Field("showInstruction", showInstruction);
  v.Field("levelInstruction", levelInstruction);
}

}  // namespace game
