// Broken scene files: each kind of fault names the file, the object path and the field,
// and the running scene stays exactly as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/data/internal/SceneBuild.h"
#include "tests/engine/data/TestTypes.h"

namespace datatest {
namespace {

struct BadCase {
  const char* what;
  const char* objects;  // the scene's "objects" list, or a whole file when it starts with '!'
  std::vector<const char*> expect;  // substrings of the error, after the file name
  // Matched as a part of the message, so the end of the path is enough. When it is null, the error
  // must name the scene file that Write produced.
  const char* file = nullptr;       // the file at fault when not the scene (a prefab)
};

// Objects used by most rows: a menu with a panel below it.
#define MENU(components)                                                                              \
  R"([{"id":"menu","name":"Menu","children":[{"id":"panel","name":"Panel","components":[)" components \
  R"(]}]}])"

const BadCase kCases[] = {
    {"unknown component type",
     MENU(R"({"type":"Nope"})"),
     {"object \"Menu/Panel\"", "field \"components[0].type\"", "unknown component type \"Nope\""}},
    {"unknown field",
     MENU(R"({"type":"Probe","speeed":1})"),
     {"object \"Menu/Panel\"", "component Probe", "field \"speeed\"", "unknown field"}},
    {"wrong JSON type",
     MENU(R"({"type":"Probe","count":"three"})"),
     {"component Probe", "field \"count\"", "expected an integer, got a string"}},
    {"int overflow",
     MENU(R"({"type":"Probe","count":3000000000})"),
     {"field \"count\"", "out of range"}},
    {"float above its range",
     MENU(R"({"type":"Probe","volume":1.5})"),
     {"component Probe", "field \"volume\"", "1.5 is out of range: expected 0 to 1"}},
    {"int below its range",
     MENU(R"({"type":"Probe","slot":-1})"),
     {"field \"slot\"", "-1 is out of range: expected 0 to 3"}},
    {"float where an int goes",
     MENU(R"({"type":"Probe","count":1.5})"),
     {"field \"count\"", "expected an integer"}},
    {"unknown enum name",
     MENU(R"({"type":"Probe","mode":"ocean"})"),
     {"field \"mode\"", "unknown Mode \"ocean\"", "island, desert, mountain"}},
    {"unknown layer of an object",
     R"([{"name":"A","layer":"Lava"}])",
     {"object \"A\"", "field \"layer\"", "unknown layer \"Lava\""}},
    {"unknown layer in a mask",
     MENU(R"({"type":"Probe","mask":["Ground","Lava"]})"),
     {"field \"mask\"", "unknown layer \"Lava\""}},
    {"unknown object reference",
     MENU(R"({"type":"Probe","target":{"ref":"menu2"}})"),
     {"object \"Menu/Panel\"", "component Probe", "field \"target\"",
      "unknown reference \"menu2\""}},
    {"unknown path reference",
     MENU(R"({"type":"Probe","target":{"path":"Menu/Nothing"}})"),
     {"field \"target\"", "no object at path \"Menu/Nothing\""}},
    {"binding target unknown",
     MENU(
         R"({"type":"Probe","onClick":[{"target":{"ref":"menu2"},"component":"Probe","method":"Poke"}]})"),
     {"object \"Menu/Panel\"", "component Probe", "field \"onClick[0].target\"",
      "unknown reference \"menu2\""}},
    {"binding operation unknown",
     MENU(
         R"({"type":"Probe","onClick":[{"target":{"ref":"panel"},"component":"Probe","method":"Explode"}]})"),
     {"field \"onClick[0].method\"", "Probe has no bindable operation \"Explode\""}},
    {"binding argument of the wrong kind",
     MENU(
         R"({"type":"Probe","onClick":[{"target":{"ref":"panel"},"component":"Probe","method":"SetCount","argument":"x"}]})"),
     {"field \"onClick[0].argument\"", "SetCount takes an int"}},
    {"binding target lacks the component",
     MENU(
         R"({"type":"Probe","onClick":[{"target":{"ref":"menu"},"component":"Counter","method":"Add"}]})"),
     {"field \"onClick[0].target\"", "object \"Menu\" has no Counter"}},
    {"SetActive without its bool",
     MENU(
         R"({"type":"Probe","onClick":[{"target":{"ref":"menu"},"component":"GameObject","method":"SetActive"}]})"),
     {"field \"onClick[0].argument\"", "SetActive needs true or false"}},
    {"component reference to an object without one",
     MENU(R"({"type":"Probe","counter":{"ref":"menu"}})"),
     {"field \"counter\"", "object \"Menu\" has no component of the field's type"}},
    {"nested record field of the wrong type",
     MENU(R"({"type":"Probe","stages":[{"time":1},{"time":"late"}]})"),
     {"field \"stages[1].time\"", "expected a number, got a string"}},
    {"reference inside a nested list",
     MENU(R"({"type":"Probe","stages":[{"props":[null,{"ref":"x"}]}]})"),
     {"field \"stages[0].props[1]\"", "unknown reference \"x\""}},
    {"vector of the wrong size",
     MENU(R"({"type":"Probe","offset":[1,2]})"),
     {"field \"offset\"", "expected a list of 3 numbers"}},
    {"three numbers given four",
     MENU(R"({"type":"Probe","offset":[1,2,3,4]})"),
     {"field \"offset\"", "expected a list of 3 numbers"}},
    {"unknown flag name",
     MENU(R"({"type":"Probe","lights":["Red","Pink"]})"),
     {"field \"lights\"", "unknown light \"Pink\"", "Red, Green, Blue, All"}},
    {"flags neither names nor a number",
     MENU(R"({"type":"Probe","lights":"Red"})"),
     {"field \"lights\"", "expected a list of light names"}},
    {"override of a component index beyond the last",
     R"([{"prefab":"track/Twin","name":"T","overrides":{"":{"Counter[2]":{"value":1}}}}])",
     {"object \"T\"", "field \"Counter[2]\"", "has 2 Counter, no Counter[2]"}},
    {"override index not a number",
     R"([{"prefab":"track/Twin","name":"T","overrides":{"":{"Counter[x]":{}}}}])",
     {"object \"T\"", "field \"Counter[x]\"", "Type[n]"}},
    {"number too large for any field",
     MENU(R"({"type":"Probe","speed":1e400})"),
     {"object \"Menu/Panel\"", "component Probe", "field \"speed\"",
      "number 1e400 is out of range"}},
    {"number too large inside a list",
     MENU(R"({"type":"Probe","offset":[1,-2e999,3]})"),
     {"component Probe", "field \"offset\"", "number -2e999 is out of range"}},
    {"number too large for a name", R"([{"name":1e400}])", {"field \"name\"", "expected a string"}},
    {"component type that is a number",
     MENU(R"({"type":5})"),
     {"object \"Menu/Panel\"", "field \"components[0].type\"",
      "expected the component's type name, got an integer"}},
    {"bad colour",
     MENU(R"({"type":"Probe","tint":"#ff00zz"})"),
     {"field \"tint\"", "bad hex digit"}},
    {"unknown asset",
     MENU(R"({"type":"Probe","sprite":"Moon"})"),
     {"field \"sprite\"", "unknown sprite \"Moon\""}},
    {"unknown prefab asset",
     MENU(R"({"type":"Probe","prefab":"Castle"})"),
     {"field \"prefab\"", "unknown prefab \"Castle\""}},
    {"enabled on a plain component",
     MENU(R"({"type":"Counter","enabled":false})"),
     {"component Counter", "field \"enabled\"", "not a behaviour"}},
    {"unknown key on an object",
     R"([{"name":"A","children":[{"name":"B","colour":"red"}]}])",
     {"object \"A/B\"", "field \"colour\"", "unknown field"}},
    {"transform key misspelt",
     R"([{"name":"A","transform":{"positon":[0,0,0]}}])",
     {"object \"A\"", "field \"transform.positon\"", "unknown field"}},
    {"duplicate id",
     R"([{"id":"x","name":"A"},{"id":"x","name":"B"}])",
     {"object \"B\"", "field \"id\"", "already used by object \"A\""}},
    {"unknown prefab instance",
     R"([{"name":"A","children":[{"prefab":"Castle"}]}])",
     {"object \"A\"", "field \"prefab\"", "unknown prefab \"Castle\""}},
    {"override of a missing path",
     R"([{"prefab":"LevelButton","name":"L","overrides":{"Lable":{}}}])",
     {"object \"L\"", "field \"overrides\"", "no object \"Lable\" in prefab \"LevelButton\""}},
    // Named by the object that has them, not by its parent.
    {"overrides on a plain object",
     R"([{"name":"A","children":[{"name":"B","overrides":{"Label":{}}}]}])",
     {"object \"A/B\"", "field \"overrides\"", "only prefab instances have overrides"}},
    {"overrides not an object",
     R"([{"prefab":"LevelButton","name":"L","overrides":[1]}])",
     {"object \"L\"", "field \"overrides\"", "expected an object of paths inside the prefab"}},
    {"override not an object",
     R"([{"prefab":"LevelButton","name":"L","overrides":{"Label":3}}])",
     {"object \"L\"", "field \"overrides.Label\"", "expected an object"}},
    {"override of a missing component",
     R"([{"prefab":"LevelButton","name":"L","overrides":{"Lock":{"Counter":{"value":1}}}}])",
     {"object \"L/Lock\"", "field \"Counter\"", "has no Counter"}},
    {"override field unknown",
     R"([{"prefab":"LevelButton","name":"L","overrides":{"Label":{"Counter":{"valu":1}}}}])",
     {"object \"L/Label\"", "component Counter", "field \"valu\"", "unknown field"}},
    {"prefab that contains itself",
     R"([{"prefab":"Loop"}])",
     {"object \"Loop\"", "field \"prefab\"", "prefab \"Loop\" contains itself"},
     "/prefabs/Loop.prefab.json"},
    {"syntax error", "!{\"objects\": [ {\"name\": \"A\", } ]}", {"not valid JSON", "line 1"}},
    {"not a scene object", "![]", {"a scene file holds an object"}},
    {"unknown top-level key",
     "!{\"objects\":[],\"object\":[]}",
     {"field \"object\"", "unknown field"}},
};

class BadFileTest : public ::testing::TestWithParam<BadCase> {
 protected:
  void SetUp() override {
    SetUpData();
    dir_ = std::filesystem::temp_directory_path() / ("sky_data_bad_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::copy_file(FixtureRoot() + "/scenes/Small.scene.json",
                               dir_ / "Small.scene.json",
                               std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const BadCase& c) {
    // A leading '!' means the rest is the complete file: "![]" writes just []. Other text is
    // wrapped as the object list, so [{"name":"A"}] becomes {"objects": [{"name":"A"}]}. The
    // wrapping could not express rows about syntax errors, a wrong top-level type or unknown
    // top-level keys.
    std::string text = c.objects[0] == '!' ? std::string(c.objects + 1)
                                           : std::string("{\"objects\": ") + c.objects + "}";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is returned to a caller that reads it.
    std::ofstream(dir_ / "Bad.scene.json") << text;
    return (dir_ / "Bad.scene.json").string();
  }
  std::filesystem::path dir_;
};

// The running scene, as a list of paths with their active flags and probe counters.
std::vector<std::string> Snapshot(const Engine& e) {
  std::vector<std::string> out;
  e.ForEachObject(
      [&](GameObject& g) {
        std::string s = g.path() + (g.activeSelf() ? " on" : " off");
        if (auto* p = g.GetComponent<Probe>()) s += " awakes=" + std::to_string(p->awakes);
        out.push_back(s);
      },
      true);
  out.push_back("scene=" + e.activeSceneName());
  return out;
}

TEST_P(BadFileTest, NamesFileObjectAndFieldAndLeavesTheSceneAlone) {
  const BadCase& c = GetParam();
  const std::string file = Write(c);
  // The same file goes through the immediate and the asynchronous load, each with its own engine,
  // so that nothing left by the first can affect the second.
  for (bool async : {false, true}) {
    EngineOptions o;
    o.scenes = std::make_unique<FileSceneSource>(dir_.string());
    Engine engine(std::move(o));
    // A good scene has to be running first; otherwise there would be nothing for the failed load
    // to disturb.
    ASSERT_TRUE(engine.LoadSceneNow("Small"));
    engine.Frame();
    const auto before = Snapshot(engine);
    // Cleared after the good load, so that the count below covers the bad load alone.
    Log::Clear();
    if (async) {
      auto op = engine.LoadSceneAsync("Bad");
      engine.RunFrames(3);
      EXPECT_TRUE(op->isDone && op->failed) << c.what;
    } else {
      EXPECT_FALSE(engine.LoadSceneNow("Bad")) << c.what;
    }
    // Exactly one line: a load reports a single error and does not repeat it at an outer level.
    // This is an ASSERT because the code below picks out that line's text.
    ASSERT_EQ(Log::Count(LogLevel::Error), 1) << c.what;
    std::string msg;
    for (auto& l : Log::Lines())
      if (l.level == LogLevel::Error) msg = l.text;
    // The position where the name of the file at fault begins, followed by a colon. For a prefab
    // fault this is the prefab's path and not that of the scene which used it.
    auto at = msg.find((c.file ? std::string(c.file) : file) + ":");
    EXPECT_NE(at, std::string::npos) << c.what << ": " << msg;
    // Searching starts at the file name, so words in front of it cannot satisfy a piece. If the
    // name was not found, the search starts at 0, and the remaining pieces are still judged by
    // themselves.
    for (const char* e : c.expect)
      EXPECT_NE(msg.find(e, at == std::string::npos ? 0 : at), std::string::npos)
          << c.what << ": expected \"" << e << "\" in: " << msg;
    EXPECT_EQ(Snapshot(engine), before) << c.what;
  }
}

// Checking takes the path of the file and needs no engine or running scene. It may return several
// messages, so the test asks for one among them that has the file name and all the expected pieces
// together; pieces spread over different messages do not count.
TEST_P(BadFileTest, CheckingReportsTheSameFault) {
  const BadCase& c = GetParam();
  const std::string file = Write(c);
  const std::vector<std::string> faults = CheckContentFile(file);
  // Must stop the test when empty, since faults.front() is used in the last message.
  ASSERT_FALSE(faults.empty()) << c.what;
  bool found = false;
  for (const std::string& msg : faults) {
    bool all = msg.find((c.file ? std::string(c.file) : file) + ":") != std::string::npos;
    for (const char* e : c.expect) all = all && msg.find(e) != std::string::npos;
    found = found || all;
  }
  EXPECT_TRUE(found) << c.what << ": " << faults.front();
}

TEST(ObjectCap, PrefabFanOutIsRefusedNamingTheFileAndTheChain) {
  // Six prefab levels of ten-way fan-out: 111,111 objects from six tiny files.
  SetUpData();
  const auto root =
      std::filesystem::temp_directory_path() / ("sky_fan_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "prefabs" / "fan");
  for (int level = 0; level < 6; ++level) {
    std::string children;
    for (int i = 0; level < 5 && i < 10; ++i)
      children +=
          std::string(i ? "," : "") + R"({"prefab": "fan/F)" + std::to_string(level + 1) + R"("})";
    std::ofstream(root / "prefabs" / "fan" / ("F" + std::to_string(level) + ".prefab.json"))
        << R"({"name": "N", "children": [)" << children << "]}";
  }
  std::ofstream(root / "Fan.scene.json") << R"({"objects": [{"name": "Top", "prefab": "fan/F0"}]})";
  SetContentRoot(root.string());
  const std::string scene = (root / "Fan.scene.json").string();
  auto builder = eng::data::internal::DocumentBuilder::SceneFile(scene);
  std::string error;
  while (!builder->finished() && builder->Step(1 << 20, error)) {
  }
  EXPECT_NE(error.find(scene + ": object \"Top"), std::string::npos) << error;
  EXPECT_NE(error.find("more than 100000 objects in one load"), std::string::npos) << error;
  // Objects are built depth first: the cap falls on the tenth F1 below F0.
  EXPECT_NE(error.find("(prefab chain fan/F0 > fan/F1, in "), std::string::npos) << error;
  // Checking says it once, not once per object past the cap.
  const auto faults = CheckContentFile(scene);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("more than 100000 objects"), std::string::npos);
  SetContentRoot(FixtureRoot());
  Prefabs::Clear();
  std::filesystem::remove_all(root);
}

TEST(CheckContent, RecordsOfOtherFormatsLoadByTheSameRules) {
  SetUpData();
  Stage stage;
  auto reflect = [&stage](Visitor& v) { stage.Reflect(v); };
  EXPECT_TRUE(LoadRecordText(R"({"time": 2.5})", "level.json: zone 1", reflect, true).empty());
  EXPECT_FLOAT_EQ(stage.time, 2.5f);
  const auto all = LoadRecordText(R"({"time": "late", "tyme": 1, "props": [{"ref": "x"}]})",
                                  "level.json: zone 2", reflect, true);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], "level.json: zone 2: field \"time\": expected a number, got a string");
  EXPECT_EQ(all[1], "level.json: zone 2: field \"tyme\": unknown field");
  EXPECT_EQ(all[2], "level.json: zone 2: field \"props[0]\": references are not allowed here");
  EXPECT_EQ(LoadRecordText(R"({"time": "late", "tyme": 1})", "z", reflect, false).size(), 1u);
  EXPECT_NE(LoadRecordText("[1", "z", reflect, true)[0].find("z: not valid JSON"),
            std::string::npos);
}

TEST(CheckContent, EveryFaultOfAFileIsReportedWithItsObjectAndField) {
  SetUpData();
  // The faults are spread over nested objects, prefab overrides and several components of one
  // object, to show that a fault in one place does not hide those after it or below it. B has an
  // unknown key and a duplicate id, yet its child C is still checked.
  const auto faults = CheckSceneText(R"({"objects": [
      {"name": "A", "id": "a", "layer": "Lava", "components": [
        {"type": "Probe", "count": "three", "volume": 2, "speeed": 1, "target": {"ref": "nobody"}},
        {"type": "Nope"},
        {"type": "Counter", "value": 1.5}]},
      {"name": "B", "id": "a", "colour": "red", "children": [
        {"name": "C", "components": [{"type": "Probe", "offset": [1, 2], "stages": [{"time": "x"}]}]}]},
      {"prefab": "LevelButton", "name": "L", "overrides": {"Lable": {}, "Label": {"Counter": {"valu": 1}}}},
      {"prefab": "Castle"}]})",
                                     "many");
  // One row per fault, 14 in total. The order of the messages is not checked, only that each row
  // has a message with all its pieces.
  const std::vector<std::vector<const char*>> expected = {
      {"object \"A\"", "field \"layer\"", "unknown layer \"Lava\""},
      {"object \"A\"", "component Probe", "field \"count\"", "expected an integer"},
      {"object \"A\"", "component Probe", "field \"volume\"", "out of range"},
      {"object \"A\"", "component Probe", "field \"speeed\"", "unknown field"},
      {"object \"A\"", "component Probe", "field \"target\"", "unknown reference \"nobody\""},
      {"object \"A\"", "field \"components[1].type\"", "unknown component type \"Nope\""},
      {"object \"A\"", "component Counter", "field \"value\"", "expected an integer"},
      {"object \"B\"", "field \"colour\"", "unknown field"},
      {"object \"B\"", "field \"id\"", "id \"a\" is already used by object \"A\""},
      {"object \"B/C\"", "field \"offset\"", "expected a list of 3 numbers"},
      {"object \"B/C\"", "field \"stages[0].time\"", "expected a number"},
      {"object \"L\"", "no object \"Lable\" in prefab \"LevelButton\""},
      {"object \"L/Label\"", "component Counter", "field \"valu\"", "unknown field"},
      {"field \"prefab\"", "unknown prefab \"Castle\""},
  };
  std::string all;
  for (auto& f : faults) all += f + "\n";
  // Equal sizes catch additional or repeated messages, which the search below would not notice.
  EXPECT_EQ(faults.size(), expected.size()) << all;
  for (auto& want : expected) {
    bool found = false;
    for (auto& f : faults) {
      // rfind with position 0 tests for a prefix: each matching message must begin with the name
      // passed to CheckSceneText, here "many".
      bool every = f.rfind("many: ", 0) == 0;
      for (const char* piece : want) every = every && f.find(piece) != std::string::npos;
      found = found || every;
    }
    EXPECT_TRUE(found) << want.back() << " not in:\n" << all;
  }
  // Sound files must give no faults, which guards against a checker that reports too much. Loop,
  // below, must be reported once and not again for each round of its recursion.
  EXPECT_TRUE(CheckContentFile(FixtureRoot() + "/scenes/Levels.scene.json").empty());
  EXPECT_TRUE(CheckContentFile(FixtureRoot() + "/prefabs/LevelButton.prefab.json").empty());
  const auto loop = CheckContentFile(FixtureRoot() + "/prefabs/Loop.prefab.json");
  ASSERT_EQ(loop.size(), 1u);
  EXPECT_NE(loop[0].find("contains itself"), std::string::npos) << loop[0];
}

// Runs each TEST_P of the fixture once per row. The generator builds the test name from what,
// since gtest accepts only letters, digits and underscores there: "int overflow" becomes
// "int_overflow".
INSTANTIATE_TEST_SUITE_P(Cases, BadFileTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadCase>& i) {
                           std::string n = i.param.what;
                           // The cast is needed because isalnum is undefined for negative values,
                           // which a plain char can hold.
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace datatest
