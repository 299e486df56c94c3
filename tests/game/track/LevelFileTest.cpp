// Level files: strict reading with faults that name the file, the entry and the field; the
// checking mode that lists every fault.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/RenderComponents.h"
#include "game/track/LevelFile.h"
#include "game/track/RegisterTrackTypes.h"

namespace game {
namespace {

// The smallest sound file, with room for one more entry of a list.
std::string Level(const std::string& extraTop = "",
                  const std::string& track = R"([{"flat": 40}])") {
  return R"({"theme": "island", "level": {"winReward": 10, "survivalChances": 2}, "track": )" +
         track + (extraTop.empty() ? "" : ", " + extraTop) + "}";
}

std::vector<std::string> Faults(const std::string& text) {
  return CheckLevelText(text, "bad.level.json");
}

TEST(LevelFile, BadFilesAreRefusedNamingFileEntryAndField) {
  eng::RegisterRenderTypes();  // the particle effects a zone may name
  RegisterTrackTypes();        // the looks the themes draw
  struct Row {
    const char* what;
    std::string text;
    std::string message;  // a part of the first fault
  } rows[] = {
      {"not JSON", "{\"theme\": ", "bad.level.json: not valid JSON"},
      {"not an object", "[1, 2]", "one JSON object"},
      {"unknown top field", Level(R"("tracks": [])"), "field \"tracks\": unknown field"},
      {"unknown theme", R"({"theme": "moon", "level": {}, "track": [{"flat": 4}]})",
       "field \"theme\": unknown value \"moon\"; one of \"island\", \"desert\", \"mountain\", "
       "\"impossible\""},
      {"no theme", R"({"level": {}, "track": [{"flat": 4}]})",
       "field \"theme\": missing (one of \"island\", \"desert\", \"mountain\", \"impossible\")"},
      {"no track", R"({"theme": "island", "level": {}})", "field \"track\": missing"},
      {"empty track", Level("", "[]"), "non-empty list"},
      {"piece without kind", Level("", R"([{"flat": 10}, {"rise": 2}])"),
       "track piece 1: a piece needs one kind"},
      {"two kinds", Level("", R"([{"flat": 10, "ramp": 4}])"),
       "track piece 0: a piece has exactly one kind"},
      {"unknown piece field", Level("", R"([{"flat": 10, "hieght": 2}])"),
       "track piece 0: field \"hieght\": unknown field"},
      {"length zero", Level("", R"([{"ramp": 0}])"),
       "track piece 0: field \"ramp\": must be between"},
      {"wall ramp", Level("", R"([{"ramp": 1, "rise": 20}])"),
       "field \"rise\": steeper than a wall"},
      {"unknown use", Level("", R"([{"use": "jump"}])"), "field \"use\": no piece list \"jump\""},
      {"curve given a rise", Level("", R"([{"curve": 8, "rise": 2}])"),
       "field \"rise\": a curve or a pad rises by its \"angle\""},
      {"curve too steep", Level("", R"([{"curve": 8, "angle": 89}])"),
       "field \"angle\": must be between"},
      {"angle on a flat", Level("", R"([{"flat": 8, "angle": 10}])"),
       "field \"angle\": only a curve or a pad"},
      {"drop that climbs", Level("", R"([{"drop": 8, "rise": 3}])"),
       "field \"rise\": a drop falls"},
      {"elevator that stays", Level("", R"([{"elevator": 8, "rise": 0}])"),
       "field \"rise\": an elevator lifts or lowers"},
      {"clock on a ramp", Level("", R"([{"ramp": 8, "period": 2}])"),
       "field \"period\": only an elevator or a gate"},
      {"zone driving a gate",
       Level(R"("zones": [{"kind": "blast", "pieces": "g"}])", R"([{"gate": 8, "name": "g"}])"),
       "\"g\" moves on its own clock"},
      {"self use", Level(R"("define": {"a": [{"use": "a"}]})", R"([{"use": "a"}])"), "nest deeper"},
      {"reward out of range",
       R"({"theme": "island", "level": {"winReward": 60000}, "track": [{"flat": 4}]})",
       "level: field \"winReward\": must be between 0 and 50000"},
      {"chances out of range",
       R"({"theme": "island", "level": {"survivalChances": 6}, "track": [{"flat": 4}]})",
       "field \"survivalChances\""},
      {"countdown field",
       R"({"theme": "island", "level": {"countdown": {"seconds": 30, "secs": 3}}, "track": [{"flat": 4}]})",
       "level: field \"countdown.secs\": unknown field"},
      {"volume tag", Level(R"("volumes": [{"tag": "Boost", "at": 4}, {"tag": "boost"}])"),
       "volume 1: field \"tag\": unknown value"},
      {"zone kind", Level(R"("zones": [{"kind": "explode", "at": 3}])"),
       "zone 0: field \"kind\": unknown value \"explode\""},
      {"zone without pieces", Level(R"("zones": [{"kind": "blast", "at": 3}])"),
       "zone 0: field \"pieces\": missing"},
      {"camera zone with pieces", Level(R"("zones": [{"kind": "camAngle", "pieces": "x"}])"),
       "drives no pieces"},
      {"unknown piece name", Level(R"("zones": [{"kind": "appear", "pieces": "bridge"}])"),
       "zone 0: field \"pieces\": no piece or prop named \"bridge\""},
      {"claimed twice",
       Level(R"("zones": [{"kind": "appear", "pieces": "a"}, {"kind": "blast", "pieces": "a"}])",
             R"([{"flat": 4, "name": "a"}])"),
       "zone 1: field \"pieces\": \"a\" already belongs to zone 0"},
      {"move zone without motion",
       Level(R"("zones": [{"kind": "move", "pieces": "a"}])", R"([{"flat": 4, "name": "a"}])"),
       "field \"motion\": missing"},
      {"rotate zone moving",
       Level(R"("zones": [{"kind": "rotate", "pieces": "a", "motion": {"to": [0, 1, 0]}}])",
             R"([{"flat": 4, "name": "a"}])"),
       "needs \"rotate\" or \"turns\""},
      {"motion field",
       Level(
           R"("zones": [{"kind": "move", "pieces": "a", "motion": {"to": [0, 1, 0], "speed": 2}}])",
           R"([{"flat": 4, "name": "a"}])"),
       "zone 0: field \"motion.speed\": unknown field"},
      {"misspelt ease", Level(R"("props": [{"motion": {"to": [0, 1, 0], "ease": "easeOutBak"}}])"),
       "prop 0: field \"motion.ease\": unknown value \"easeOutBak\"; one of \"linear\", "
       "\"spring\""},
      {"misspelt loop", Level(R"("props": [{"motion": {"to": [0, 1, 0], "loop": "pingpong"}}])"),
       "field \"motion.loop\": unknown value \"pingpong\""},
      {"bad pause", Level(R"("props": [{"motion": {"to": [0, 1, 0], "pause": [2, 1]}}])"),
       "prop 0: field \"motion.pause\""},
      {"at unknown piece", Level(R"("props": [{"at": "nowhere"}])"),
       "prop 0: field \"at\": no piece named \"nowhere\""},
      {"boat of one point", Level(R"("props": [{"kind": "boatLoop", "waypoints": [[0, 0, 0]]}])"),
       "at least two waypoints"},
      {"waypoints on a block", Level(R"("props": [{"waypoints": [[0, 0, 0], [1, 0, 0]]}])"),
       "prop 0: field \"waypoints\": only a boat loop has waypoints"},
      {"waypoint of two numbers",
       Level(R"("props": [{"kind": "boatLoop", "waypoints": [[0, 0, 0], [1, 0]]}])"),
       "field \"waypoints\": expected a list of [x, y, z] points"},
      // A colour of two parts, one above 1 and one not a number.
      {"colour too short", Level(R"("props": [{"color": [1, 0]}])"),
       "prop 0: field \"color\": expected [r, g, b] or [r, g, b, a], each 0 to 1"},
      {"colour too bright", Level(R"("props": [{"color": [1, 0, 1.5]}])"), "each 0 to 1"},
      {"colour of a text", Level(R"("props": [{"color": [1, "red", 0]}])"), "each 0 to 1"},
      {"spin of a number", Level(R"("props": [{"spin": 30}])"),
       "prop 0: field \"spin\": expected an object with \"axis\" and \"speed\""},
      {"physics of a number", Level(R"("props": [{"physics": 3}])"),
       "prop 0: field \"physics\": expected true or an object with \"mass\""},
      {"physics without a collider",
       Level(R"("props": [{"physics": {"mass": 2}, "collider": false}])"),
       "a physics prop needs its collider"},
      {"repeat without every", Level(R"("props": [{"repeat": 3}])"), "field \"every\": missing"},
      {"a gap is claimed",
       Level(R"("zones": [{"kind": "blast", "pieces": "g"}])", R"([{"gap": 4, "name": "g"}])"),
       "is a gap"},
      {"misspelt piece look", Level("", R"([{"flat": 10, "look": "trak"}])"),
       "track piece 0: field \"look\": unknown look \"trak\""},
      {"misspelt prop look", Level(R"("props": [{"look": "contaner"}])"),
       "prop 0: field \"look\": unknown look \"contaner\""},
      {"misspelt blast effect",
       Level(R"("zones": [{"kind": "blast", "pieces": "a", "effect": "blats"}])",
             R"([{"flat": 4, "name": "a"}])"),
       "zone 0: field \"effect\": unknown effect \"blats\""},
      {"vector of two", Level(R"("props": [{"size": [1, 2]}])"),
       "field \"size\": expected a list of three numbers"},
      {"too many pieces",
       Level(R"("define": {"t": [{"flat": 1, "repeat": 100}]})", R"([{"use": "t", "repeat": 21}])"),
       "more than 2000 pieces"},
      {"too many objects", Level("", R"([{"hill": 100, "count": 200, "repeat": 60}])"),
       "objects, more than 20000"},
  };
  for (auto& r : rows) {
    LevelFile out;
    std::vector<std::string> faults;
    EXPECT_FALSE(ParseLevel(r.text, "bad.level.json", out, faults)) << r.what;
    ASSERT_EQ(faults.size(), 1u) << r.what << ": the first fault only";
    EXPECT_NE(faults[0].find(r.message), std::string::npos) << r.what << ": " << faults[0];
    EXPECT_EQ(faults[0].rfind("bad.level.json: ", 0), 0u) << r.what << ": names the file";
  }
}

TEST(LevelFile, CheckingModeListsEveryFault) {
  // Five entries are wrong: a negative reward, an unknown level field, a piece with no known kind,
  // a zone naming a missing piece and a zone of unknown kind.
  const std::string text = R"({"theme": "island", "level": {"winReward": -1, "colour": 1},
    "track": [{"flat": 10}, {"bump": 3}],
    "zones": [{"kind": "blast", "pieces": "none"}, {"kind": "warp"}]})";
  auto faults = Faults(text);
  // At least five, not exactly, as one entry can break two rules: the bump piece has an unknown
  // field and also lacks a kind.
  EXPECT_GE(faults.size(), 5u);
  for (const char* part : {"winReward", "\"colour\"", "track piece 1", "zone 0", "zone 1"}) {
    bool found = false;
    // The faults may come in any order; each part has to turn up in some message.
    for (auto& f : faults) found |= f.find(part) != std::string::npos;
    EXPECT_TRUE(found) << part;
  }
  // The plain helper level must be free of faults, or the rows built on it could be refused for
  // the wrong reason.
  EXPECT_TRUE(Faults(Level()).empty());
}

TEST(LevelFile, ShippedLevelsAreSound) {
  // A level is checked here only if it is in this list, so a new one has to be added by hand.
  for (const char* name : {"fixture/01", "island/01", "island/02"}) {
    std::string path, error;
    ASSERT_TRUE(LevelNameToPath(name, path, error));
    auto faults = CheckLevelPath(path);
    EXPECT_TRUE(faults.empty()) << name << ": " << (faults.empty() ? "" : faults[0]);
  }
}

TEST(LevelFile, TheFormatReadmeExampleIsASoundLevel) {
  auto text = eng::ReadTextFile(eng::ContentPath("levels/README.md"));
  ASSERT_TRUE(text);
  // Takes the first JSON block of the readme; later ones are not checked. The opening mark is 8
  // characters long with its line break, which is the 8 added and subtracted below.
  const auto begin = text->find("```json\n");
  ASSERT_NE(begin, std::string::npos);
  const auto end = text->find("```", begin + 8);
  // With the mark at 100 and the closing fence at 150, the example starts at 108 and is 42
  // characters long.
  const std::string example = text->substr(begin + 8, end - begin - 8);
  auto faults = CheckLevelText(example, "README example");
  // The message is evaluated only when the check fails, and then the list has a first entry.
  EXPECT_TRUE(faults.empty()) << faults[0];
}

TEST(LevelFile, TheFormatReadmeDescribesEveryPieceKindAndNoOther) {
  auto text = eng::ReadTextFile(eng::ContentPath("levels/README.md"));
  ASSERT_TRUE(text);
  const auto begin = text->find("| Kind |");
  ASSERT_NE(begin, std::string::npos) << "the README's table of piece kinds";
  std::set<std::string> listed;
  for (auto at = text->find("\n| `", begin);
       at != std::string::npos && at < text->find("\n\n", begin); at = text->find("\n| `", at + 1))
    listed.insert(text->substr(at + 4, text->find('`', at + 4) - at - 4));
  for (const PieceKindDef& k : kPieceKinds)
    EXPECT_EQ(listed.erase(k.name), 1u) << "no row for the piece kind " << k.name;
  for (const std::string& name : listed)
    ADD_FAILURE() << "a row for " << name << ", which is no piece kind";
}

// A level name is a folder and a file part with one slash between them. Names that climb out,
// start at the root, or have one or three parts must be refused before they become a path.
TEST(LevelFile, LevelNamesCannotLeaveTheLevelsFolder) {
  std::string path, error;
  for (const char* bad : {"../saves", "island/../../x", "island", "/etc/passwd", "island/01/x", ""})
    EXPECT_FALSE(LevelNameToPath(bad, path, error)) << bad;
  EXPECT_TRUE(LevelNameToPath("desert/07", path, error));
  EXPECT_EQ(path, eng::ContentPath("levels/desert/07.level.json"));
}

// A level is given by name or by its file's path, the same way wherever one is read.
TEST(LevelFile, ALevelIsFoundByNameOrByPath) {
  struct Row {
    const char* given;
    bool found;
    std::string path;  // or a part of the error
  } rows[] = {
      {"desert/07", true, eng::ContentPath("levels/desert/07.level.json")},
      {"/tmp/any/where.level.json", true, "/tmp/any/where.level.json"},
      {"x.json", true, "x.json"},            // a path, read as it is
      {".json", false, "not a level name"},  // too short to be a file
      {"island/01.level", false, "not a level name"},
  };
  for (const Row& r : rows) {
    std::string path, error;
    EXPECT_EQ(LevelPathOf(r.given, path, error), r.found) << r.given;
    EXPECT_EQ(IsLevelPath(r.given), r.found && r.path == r.given) << r.given;
    if (r.found)
      EXPECT_EQ(path, r.path);
    else
      EXPECT_NE(error.find(r.path), std::string::npos) << error;
  }
  std::string path, text, error;
  EXPECT_FALSE(ReadLevelText("/nowhere/none.level.json", path, text, error));
  EXPECT_EQ(error, "/nowhere/none.level.json: cannot be read");
  ASSERT_TRUE(ReadLevelText("fixture/01", path, text, error)) << error;
  EXPECT_EQ(path, eng::ContentPath("levels/fixture/01.level.json"));
  EXPECT_NE(text.find("\"track\""), std::string::npos);
}

TEST(LevelFile, PropsReadTheirColourSpinPhysicsAndBoatLoop) {
  LevelFile f;
  std::vector<std::string> faults;
  ASSERT_TRUE(ParseLevel(R"({"theme": "island", "level": {}, "track": [{"flat": 50}], "props": [
      {"color": [0.5, 0.25, 1], "spin": {"axis": "X", "speed": -45}, "physics": {"mass": 3}},
      {"color": [0, 1, 0, 0.5], "physics": true},
      {"kind": "boatLoop", "waypoints": [[0, 0, 0], [4, 0, 2]], "speed": 6}]})",
                         "x", f, faults))
      << faults[0];
  ASSERT_EQ(f.props.size(), 3u);
  const PropDef &a = f.props[0], &b = f.props[1], &boat = f.props[2];
  EXPECT_EQ(a.color, eng::Color(0.5f, 0.25f, 1, 1)) << "alpha 1 when left out";
  EXPECT_EQ(b.color, eng::Color(0, 1, 0, 0.5f));
  EXPECT_TRUE(a.spin);
  EXPECT_EQ(a.spinAxis, "X");
  EXPECT_FLOAT_EQ(a.spinSpeed, -45);
  EXPECT_TRUE(a.physics && b.physics);
  EXPECT_FLOAT_EQ(a.mass, 3);
  EXPECT_FLOAT_EQ(b.mass, 20) << "the default mass";
  EXPECT_EQ(boat.look, "boat");
  ASSERT_EQ(boat.waypoints.size(), 2u);
  EXPECT_EQ(boat.waypoints[1], eng::Vec3(4, 0, 2));
  EXPECT_FLOAT_EQ(boat.boatSpeed, 6);
}

TEST(LevelFile, RecordReadsEveryLevelSetting) {
  LevelFile f;
  std::vector<std::string> faults;
  ASSERT_TRUE(ParseLevel(R"({"theme": "desert", "track": [{"flat": 50}],
    "level": {"winReward": 300, "loseReward": 20, "survivalChances": 4, "spawn": {"at": 6, "pitch": -5},
              "countdown": {"seconds": 45, "reward": 3, "failOnTimeUp": true},
              "kills": {"targets": 3, "reward": 7}, "objectives": {"total": 2, "reward": 9},
              "instruction": "Hold on."}})",
                         "x", f, faults))
      << faults[0];
  const LevelRecord& r = f.record;
  EXPECT_EQ(r.theme, "desert");
  EXPECT_EQ(r.winReward, 300);
  EXPECT_EQ(r.loseReward, 20);
  EXPECT_EQ(r.survivalChances, 4);
  EXPECT_TRUE(r.isTimeBased);
  EXPECT_EQ(r.timeInSeconds, 45);
  EXPECT_EQ(r.timeReward, 3);
  EXPECT_TRUE(r.failOnTimeUp);
  EXPECT_TRUE(r.isKillingIncluded);
  EXPECT_EQ(r.perKillReward, 7);
  EXPECT_TRUE(r.isObjecttiveIncluded);
  EXPECT_EQ(r.perObjectiveReward, 9);
  EXPECT_TRUE(r.showInstruction);
  EXPECT_EQ(r.levelInstruction, "Hold on.");
  EXPECT_EQ(f.spawn.atZ, 6);
  EXPECT_EQ(f.spawnPitch, -5);
}

}  // namespace
}  // namespace game
