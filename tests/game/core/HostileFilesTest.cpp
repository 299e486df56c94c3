// Hostile files at the names the game reads at start-up, through the real loaders: the save
// file and the preferences. Whatever is there, the load returns promptly, keeps the bytes
// aside, starts afresh and leaves a good file; nothing is lost or half-written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/data/SceneFiles.h"
#include "engine/platform/Files.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/internal/FileFaults.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/SaveData.h"
#include "tests/game/core/CoreTest.h"

namespace game {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

std::string Nested(int levels) {
  return "{\"Coins\": 5, \"Players\": " + std::string(std::size_t(levels), '[') +
         std::string(std::size_t(levels), ']') + "}";
}

// One hostile thing to put at a file's name. `bytes` is what must be found aside afterwards
// when the thing is a regular file (empty for the others).
struct Hostile {
  const char* what;
  std::function<void(const fs::path&)> make;
  const char* reason;  // in the warning
  bool regular = true;
  const char* prefsReason = nullptr;  // when the preferences word it otherwise
};

std::vector<Hostile> Table() {
  return {
      {"100,000 nested empty arrays", [](const fs::path& p) { Write(p, Nested(100000)); },
       "levels deep", true, "key \"Players\""},
      {"a number beyond a double", [](const fs::path& p) { Write(p, "{\"Coins\": 1e400}"); },
       "member \"Coins\" (line 1) holds 1e400, a number beyond the range"},
      {"invalid UTF-8 in a string",
       [](const fs::path& p) { Write(p, "{\"ProfileName\": \"\xff\xfe\"}"); }, "not valid JSON"},
      {"a 5 MB profile name",
       [](const fs::path& p) {
         Write(p, "{\"ProfileName\": \"" + std::string(5u << 20, 'n') + "\"}");
       },
       "more than the limit"},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "it is a pipe",
       false},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "it is a device", false},
      {"a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); },
       "it is a folder", false},
  };
}

class HostileFiles : public gametest::CoreTest {
 protected:
  // An empty data folder and a fresh save record, for each row of a table.
  void Reset() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    ResetGameState();
    eng::Log::Clear();
  }
  // Everything in the folder apart from `name` itself.
  std::vector<fs::path> Others(const std::string& name) const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename() != name) out.push_back(e.path());
    return out;
  }
  // The one thing kept aside for `name`; it must be the original.
  void ExpectKeptAside(const std::string& name, const Hostile& h, const std::string& bytes,
                       const char* reason) {
    const auto others = Others(name);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_TRUE(others[0].filename().string().starts_with(name + ".damaged-")) << others[0];
    if (h.regular) {
      EXPECT_EQ(Read(others[0]), bytes);
    }
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning, reason));
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning, others[0].string()));
  }
};

TEST_F(HostileFiles, SaveFileIsKeptAsideAndANewGameStarts) {
  for (const Hostile& h : Table()) {
    SCOPED_TRACE(h.what);
    Reset();
    const fs::path file = dir / "SavedGame.json";
    h.make(file);
    const std::string bytes = h.regular ? Read(file) : "";
    SaveData::Instance().Coins = 44;

    GSF_SaveLoad::LoadProgress();
    ExpectKeptAside("SavedGame.json", h, bytes, h.reason);
    EXPECT_EQ(SaveData::Instance().Coins, 0);
    // A fresh, good file replaces it.
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    SaveData check;
    EXPECT_EQ(GSF_SaveLoad::Deserialize(Read(file), check), "");
    EXPECT_TRUE(eng::Log::Contains("New Game Creation Successful"));
  }
}

TEST_F(HostileFiles, PreferencesAreKeptAsideAndStartEmpty) {
  for (const Hostile& h : Table()) {
    SCOPED_TRACE(h.what);
    Reset();
    const fs::path file = dir / eng::Prefs::kFileName;
    h.make(file);
    const std::string bytes = h.regular ? Read(file) : "";

    eng::Prefs prefs(file);
    EXPECT_TRUE(prefs.values().empty());
    ExpectKeptAside(eng::Prefs::kFileName, h, bytes, h.prefsReason ? h.prefsReason : h.reason);
    EXPECT_FALSE(eng::Log::Contains("[json.exception")) << "no raw library text";
    prefs.SetInt("IsFirsttime", 1);
    EXPECT_EQ(eng::Prefs(file).GetInt("IsFirsttime"), 1);
  }
}

// A scene file that is a pipe or a device is refused at once with the file named, and the
// scene that was running stays.
TEST_F(HostileFiles, SceneFilesThatAreNotRegularFilesAreRefused) {
  ASSERT_EQ(::mkfifo((dir / "Pipe.scene.json").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir / "Zero.scene.json");
  Write(dir / "Good.scene.json", R"({"objects": [{"name": "Keeper"}]})");
  eng::EngineOptions options;
  options.scenes = std::make_unique<eng::data::FileSceneSource>(dir.string());
  eng::Engine engine(std::move(options));
  ASSERT_TRUE(engine.LoadSceneNow("Good"));
  for (const char* name : {"Pipe", "Zero"}) {
    SCOPED_TRACE(name);
    eng::Log::Clear();
    EXPECT_FALSE(engine.LoadSceneNow(name));
    EXPECT_TRUE(eng::Log::Contains(
        eng::LogLevel::Error,
        (dir / (std::string(name) + ".scene.json")).string() + " is not a regular file"));
    EXPECT_EQ(engine.activeSceneName(), "Good");
    EXPECT_NE(engine.FindByPath("Keeper"), nullptr);
  }
  // A prefab pointing at /dev/zero used to be read until memory ran out.
  const std::string content = eng::ContentRoot();
  fs::create_directories(dir / "prefabs");
  fs::create_symlink("/dev/zero", dir / "prefabs/Zero.prefab.json");
  eng::SetContentRoot(dir.string());
  eng::data::Prefabs::Clear();
  std::string error;
  EXPECT_EQ(eng::data::Prefabs::Get("Zero", &error), nullptr);
  EXPECT_NE(error.find("Zero.prefab.json is not a regular file"), std::string::npos) << error;
  eng::SetContentRoot(content);
  eng::data::Prefabs::Clear();
}

// Every content reader goes through one check: a pipe, a device or a huge file is refused at
// once with the file named (the layer table stands for the rest).
TEST_F(HostileFiles, ContentFilesThatCannotBeReadAreRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir / "zero.json");
  { std::ofstream(dir / "huge.json"); }
  fs::resize_file(dir / "huge.json", eng::kMaxContentBytes + 1);  // sparse: costs no disk
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {{"pipe.json", "is not a regular file"},
               {"zero.json", "is not a regular file"},
               {"huge.json", "more than the limit"},
               {"missing.json", "no file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    EXPECT_NE(eng::ReadContentFile((dir / c.name).string(), text).find(c.reason),
              std::string::npos);
    eng::Log::Clear();
    EXPECT_FALSE(eng::LayerMask::Load((dir / c.name).string()));
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, (dir / c.name).string()));
  }
  eng::LayerMask::Load(eng::ContentPath("layers.json"));
}

// A save or preferences file the system will not let us read may be intact: it is reported,
// left where it is byte for byte, and nothing is written over it this run.
TEST_F(HostileFiles, UnreadableFilesAreReportedAndLeftInPlace) {
  Reset();
  const fs::path save = dir / "SavedGame.json", prefsFile = dir / eng::Prefs::kFileName;
  const std::string progress = R"({"Coins": 900, "IslandLevelUnlocked": 7})";
  const std::string settings = R"({"IsFirsttime": 1})";
  Write(save, progress);
  Write(prefsFile, settings);
  eng::internal::FailReadsWith(EACCES);
  GSF_SaveLoad::LoadProgress();
  eng::Prefs prefs(prefsFile);
  eng::internal::FailReadsWith(0);
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error,
                                 save.string() + " cannot be read (Permission denied)"));
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error,
                                 prefsFile.string() + " cannot be read (Permission denied)"));
  EXPECT_NE(GSF_SaveLoad::SaveProblem(), "") << "the player is told";
  // Play goes on without saving: nothing is written over either file, nothing moved aside.
  SaveData::Instance().Coins = 5;
  GSF_SaveLoad::SaveProgress();
  prefs.SetInt("IsFirsttime", 0);
  EXPECT_EQ(Read(save), progress);
  EXPECT_EQ(Read(prefsFile), settings);
  EXPECT_EQ(Others("SavedGame.json").size(), 1u) << "only prefs.json beside it";
  // Readable again, the next start finds the progress.
  ResetGameState();
  GSF_SaveLoad::LoadProgress();
  EXPECT_EQ(SaveData::Instance().Coins, 900);
}

// What the fuzzers found, kept as files: each must load or be kept aside, never crash.
TEST_F(HostileFiles, FuzzFindsLoadOrAreKeptAside) {
  const fs::path finds = fs::path(SKY_SOURCE_DIR) / "tests/fuzz/finds";
  int seen = 0;
  for (const char* store : {"savefile", "prefs"}) {
    if (!fs::is_directory(finds / store)) continue;
    for (const auto& e : fs::directory_iterator(finds / store)) {
      SCOPED_TRACE(e.path().string());
      Reset();
      const std::string bytes = Read(e.path());
      ++seen;
      if (std::string(store) == "savefile") {
        Write(dir / "SavedGame.json", bytes);
        GSF_SaveLoad::LoadProgress();
        SaveData check;
        EXPECT_EQ(GSF_SaveLoad::Deserialize(Read(dir / "SavedGame.json"), check), "");
        for (const auto& aside : Others("SavedGame.json")) EXPECT_EQ(Read(aside), bytes);
      } else {
        Write(dir / eng::Prefs::kFileName, bytes);
        eng::Prefs prefs(dir / eng::Prefs::kFileName);
        for (const auto& aside : Others(eng::Prefs::kFileName)) EXPECT_EQ(Read(aside), bytes);
      }
    }
  }
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace game
