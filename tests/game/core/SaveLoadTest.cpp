#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/internal/FileFaults.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/SaveData.h"
#include "tests/game/core/CoreTest.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using ordered_json = nlohmann::ordered_json;

// The helpers reach the disk directly, without GSF_SaveLoad, so a test sees the actual bytes and
// not what the loader makes of them.
class SaveLoad : public gametest::CoreTest {
 protected:
  fs::path File() const { return dir / "SavedGame.json"; }
  // Binary mode keeps the bytes exact. A file that cannot be opened reads as "", the same as an
  // empty one, so tests that need content assert that it is not empty.
  std::string Read(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Replaces any existing content. The temporary stream closes at the end of the statement, so the
  // bytes are written out before the next load.
  void Write(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }
  // The ordered variant keeps members in file order, where plain nlohmann::json would sort the
  // keys and hide a change of order. Text that does not parse throws and fails the test.
  ordered_json FileJson() const { return ordered_json::parse(Read(File())); }
  // Matches only the names given to damaged files, not the save file itself. Directory order is
  // unspecified, so callers rely on the count or on a single entry.
  std::vector<fs::path> AsideFiles() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().starts_with("SavedGame.json.damaged-"))
        out.push_back(e.path());
    return out;
  }
};

// A SHA-256 digest is 32 bytes, two hex digits each, hence 64. Upper-case digits are rejected.
bool IsLowerHex64(const std::string& s) {
  return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Both expected values are well-known SHA-256 answers, so a change of algorithm or letter case
// fails here.
TEST(SaveDigest, IsSha256InLowerCaseHex) {
  EXPECT_EQ(GSF_SaveLoad::HashGenerator(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(GSF_SaveLoad::HashGenerator("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Each parameter of the value constructor lands in its own field; the profile and the digest
// keep their defaults.
TEST(SaveDataRecord, ValueConstructorFillsTheNamedFieldsOnly) {
  const std::vector<PlayerProps> players{{"a", 1, 2, 3, false}};
  const SaveData d(11, 12, 13, 14, 15, 16, false, true, false, true, players);
  // Starts from the defaults, so the fields the constructor has no parameter for keep them in the
  // expected record.
  SaveData want;
  want.IslandLevelUnlocked = 11;
  want.DesertLevelUnlocked = 12;
  want.MountainLevelUnlocked = 13;
  want.ImpossibleLevelUnlocked = 14;
  want.EventsUnlocked = 15;
  want.Coins = 16;
  want.isSound = false;
  want.isMusic = true;
  want.isVibration = false;
  want.isRightControls = true;
  want.Players = players;
  EXPECT_EQ(d, want);
}

TEST_F(SaveLoad, FirstRunWritesTheDefaultsWithADigest) {
  GSF_SaveLoad::LoadProgress();
  EXPECT_EQ(GSF_SaveLoad::FilePath(), File().string());
  EXPECT_TRUE(eng::Log::Contains("New Game Creation Successful --> " + File().string()));
  const std::string text = Read(File());
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");  // no byte-order mark

  ordered_json j = ordered_json::parse(text);
  // Member order is part of the file format. The digest is taken over the serialised text, so
  // moving a member would change the digest even with equal values.
  const char* order[] = {"IslandLevelUnlocked",
                         "DesertLevelUnlocked",
                         "MountainLevelUnlocked",
                         "ImpossibleLevelUnlocked",
                         "EventsUnlocked",
                         "SelectedAvatar",
                         "ProfileName",
                         "ProfileCreated",
                         "isSound",
                         "isMusic",
                         "isVibration",
                         "isRightControls",
                         "Coins",
                         "Players",
                         "hashOfSaveData"};
  // Has to stop the test on a mismatch: the loop below indexes order by the file's member count,
  // and a 16th member would read past the 15 names.
  ASSERT_EQ(j.size(), std::size(order));
  int i = 0;
  for (auto it = j.begin(); it != j.end(); ++it, ++i) EXPECT_EQ(it.key(), order[i]);
  EXPECT_EQ(j["IslandLevelUnlocked"], 1);
  EXPECT_EQ(j["DesertLevelUnlocked"], 0);
  EXPECT_EQ(j["ImpossibleLevelUnlocked"], 0);
  EXPECT_EQ(j["ProfileName"], "");
  EXPECT_EQ(j["isSound"], true);
  EXPECT_EQ(j["isRightControls"], true);
  EXPECT_EQ(j["Coins"], 0);
  EXPECT_TRUE(j["Players"].is_array() && j["Players"].empty());
  EXPECT_TRUE(IsLowerHex64(j["hashOfSaveData"]));
  // Saving updates the record too, so memory and file hold the same digest.
  EXPECT_EQ(j["hashOfSaveData"], SaveData::Instance().hashOfSaveData);
  // One member per line, pretty-printed.
  EXPECT_NE(text.find("\n  \"Coins\": 0,\n"), std::string::npos) << text;
  // A completed save leaves no temporary file beside the real one.
  EXPECT_FALSE(fs::exists(dir / "SavedGame.json.tmp"));
}

// Changes one group of fields at a time and saves after each: the profile must leave the digest
// alone, while coins and vehicles must change it.
TEST_F(SaveLoad, DigestCoversProgressButNotTheProfile) {
  SaveData& s = SaveData::Instance();
  GSF_SaveLoad::SaveProgress();
  const std::string first = s.hashOfSaveData;
  ASSERT_TRUE(IsLowerHex64(first));

  s.ProfileName = "ACE";
  s.ProfileCreated = true;
  s.SelectedAvatar = 3;
  GSF_SaveLoad::SaveProgress();
  EXPECT_EQ(s.hashOfSaveData, first);
  EXPECT_EQ(FileJson()["ProfileName"], "ACE");

  s.Coins = 10;
  GSF_SaveLoad::SaveProgress();
  EXPECT_NE(s.hashOfSaveData, first);
  EXPECT_EQ(FileJson()["hashOfSaveData"], s.hashOfSaveData);

  // The digest input is the value-constructed copy in the file form.
  SaveData copy(s.IslandLevelUnlocked, s.DesertLevelUnlocked, s.MountainLevelUnlocked,
                s.ImpossibleLevelUnlocked, s.EventsUnlocked, s.Coins, s.isSound, s.isMusic,
                s.isVibration, s.isRightControls, s.Players);
  // The copy has default profile fields, which is why "ACE" and avatar 3 had no effect. Its digest
  // field is still empty when serialised, so the result does not depend on the digest of an
  // earlier save.
  EXPECT_EQ(s.hashOfSaveData, GSF_SaveLoad::HashGenerator(GSF_SaveLoad::Serialize(copy)));

  const std::string withCoins = s.hashOfSaveData;
  s.Players.push_back({"Rover", 1, 2, 3, true});
  GSF_SaveLoad::SaveProgress();
  EXPECT_NE(s.hashOfSaveData, withCoins);
}

TEST_F(SaveLoad, RoundTripKeepsEveryFieldAndTheSameObject) {
  SaveData& s = SaveData::Instance();
  s.IslandLevelUnlocked = 7;
  s.DesertLevelUnlocked = 2;
  s.MountainLevelUnlocked = 1;
  s.EventsUnlocked = 4;
  s.SelectedAvatar = 2;
  // A quote, a backslash and a two-byte UTF-8 letter, which have to survive JSON escaping and
  // parsing.
  s.ProfileName = "QUOTE \"\\ \xC3\xA9";
  s.ProfileCreated = true;
  s.isMusic = false;
  s.isRightControls = false;
  s.Coins = 123456;
  s.Players = {{"Rover", 10, 20, 30, false}, {"Buggy", 1, 2, 3, true}};
  GSF_SaveLoad::SaveProgress();
  // Copied after the save, so it includes the new digest that the load is expected to bring back.
  const SaveData saved = s;

  s = SaveData();
  // Three entries against the two in the file: a merge by position would leave "c" as a third.
  s.Players = {{"a"}, {"b"}, {"c"}};  // the file's list replaces, not merges
  GSF_SaveLoad::LoadProgress();
  EXPECT_TRUE(eng::Log::Contains("Game Load Successful --> " + File().string()));
  // Loading fills the existing object, so references taken before it stay valid.
  EXPECT_EQ(&s, &SaveData::Instance());
  EXPECT_EQ(s, saved);
}

TEST_F(SaveLoad, FileMissingKeysKeepsDefaultsForThem) {
  // There is no digest here either; a missing key does not count as damage, at the top level or
  // inside a vehicle.
  Write(R"({"Coins": 50, "Players": [{"playerName": "Old"}]})");
  GSF_SaveLoad::LoadProgress();
  const SaveData& s = SaveData::Instance();
  EXPECT_EQ(s.Coins, 50);
  EXPECT_EQ(s.IslandLevelUnlocked, 1);
  EXPECT_TRUE(s.isSound);
  ASSERT_EQ(s.Players.size(), 1u);
  EXPECT_EQ(s.Players[0].playerName, "Old");
  EXPECT_TRUE(s.Players[0].isLocked);  // missing member keeps the record default
  EXPECT_TRUE(AsideFiles().empty());
}

TEST_F(SaveLoad, ExtraKeysLoadAndVanishOnTheNextSave) {
  Write(R"({"Coins": 5, "Bogus": {"x": 1}, "Players": [{"isLocked": false, "wheels": 4}]})");
  GSF_SaveLoad::LoadProgress();
  EXPECT_EQ(SaveData::Instance().Coins, 5);
  EXPECT_FALSE(SaveData::Instance().Players.at(0).isLocked);
  // The save is written from the record, which has no place for unknown keys.
  GSF_SaveLoad::SaveProgress();
  const ordered_json j = FileJson();
  EXPECT_FALSE(j.contains("Bogus"));
  EXPECT_FALSE(j["Players"][0].contains("wheels"));
  EXPECT_EQ(j["Coins"], 5);
}

TEST_F(SaveLoad, AlteredDigestLoadsAndTheNextSaveFixesIt) {
  GSF_SaveLoad::SaveProgress();
  const std::string good = SaveData::Instance().hashOfSaveData;
  ordered_json j = FileJson();
  j["hashOfSaveData"] = "not-a-digest";
  j["Coins"] = 999;  // hand-edited coins: nothing compares the digest
  Write(j.dump(2));

  GSF_SaveLoad::LoadProgress();
  EXPECT_TRUE(eng::Log::Contains("Game Load Successful"));
  EXPECT_EQ(SaveData::Instance().Coins, 999);
  // The digest is loaded as plain text and stays as found until the next save computes a new one.
  EXPECT_EQ(SaveData::Instance().hashOfSaveData, "not-a-digest");
  GSF_SaveLoad::SaveProgress();
  EXPECT_TRUE(IsLowerHex64(SaveData::Instance().hashOfSaveData));
  EXPECT_NE(SaveData::Instance().hashOfSaveData, good);  // coins changed
  EXPECT_EQ(FileJson()["hashOfSaveData"], SaveData::Instance().hashOfSaveData);
}

// Deleting removes the file but not the record. The load that follows finds no file and writes
// what is in memory, so the new file has 77 coins and not the default 0.
TEST_F(SaveLoad, DeleteThenLoadRecreatesTheFileFromMemory) {
  SaveData::Instance().Coins = 77;
  GSF_SaveLoad::SaveProgress();
  GSF_SaveLoad::DeleteProgress();
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_EQ(SaveData::Instance().Coins, 77);  // memory untouched
  GSF_SaveLoad::DeleteProgress();             // nothing to delete: no fault
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 0);

  GSF_SaveLoad::LoadProgress();
  EXPECT_TRUE(eng::Log::Contains("New Game Creation Successful"));
  EXPECT_EQ(FileJson()["Coins"], 77);
}

TEST_F(SaveLoad, DamagedFileIsKeptAsideAndANewGameStarts) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"empty file", ""},
      {"truncated JSON", R"({"Coins": 5, "Players": [)"},
      {"not an object", "[1, 2, 3]"},
      {"string for a number", R"({"Coins": "lots"})"},
      {"number for a bool", R"({"isSound": 1})"},
      {"fractional count", R"({"Coins": 1.5})"},
      {"count beyond int", R"({"Coins": 99999999999})"},
      {"count just below int", R"({"Coins": -2147483649})"},
      {"count below int written as a fraction", R"({"Coins": -2147483649.0})"},
      {"object for the list", R"({"Players": {"playerName": "x"}})"},
      {"wrong type inside a vehicle", R"({"Players": [{"isLocked": "no"}]})"},
      {"null for a string", R"({"ProfileName": null})"},
      {"binary junk", std::string("\x00\xff\xfe{", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& p : AsideFiles()) fs::remove(p);
    eng::Log::Clear();
    SaveData::Instance() = SaveData();
    SaveData::Instance().Coins = 31;  // not the default: a new game resets it
    Write(c.text);

    GSF_SaveLoad::LoadProgress();
    auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Read(aside[0]), c.text);  // kept byte for byte
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning, File().string()));
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning, aside[0].filename().string()));
    EXPECT_EQ(SaveData::Instance(), [] {
      SaveData d;
      d.hashOfSaveData = SaveData::Instance().hashOfSaveData;
      return d;
    }());
    EXPECT_EQ(FileJson()["Coins"], 0);  // a fresh file with the defaults
  }
}

// The ends of int load as they are: the range check refuses only what lies beyond them.
TEST_F(SaveLoad, CountsAtTheEndsOfIntLoad) {
  for (const char* text :
       {R"({"Coins": -2147483648})", R"({"Coins": -2147483648.0})", R"({"Coins": 2147483647})"}) {
    SCOPED_TRACE(text);
    SaveData into;
    EXPECT_EQ(GSF_SaveLoad::Deserialize(text, into), "");
    EXPECT_EQ(into.Coins, text[10] == '-' ? INT_MIN : INT_MAX);
  }
}

// Coins at the top of int stay there when more are added, instead of wrapping.
TEST(SaveDataRecord, CoinsSaturate) {
  EXPECT_EQ(SaturatingAdd(INT_MAX, 1), INT_MAX);
  EXPECT_EQ(SaturatingAdd(INT_MAX - 5, 1000), INT_MAX);
  EXPECT_EQ(SaturatingAdd(INT_MIN, -1), INT_MIN);
  EXPECT_EQ(SaturatingAdd(100, -30), 70);
}

// Files written by earlier builds: each must load and be written back unchanged, byte for
// byte (member order, layout, escapes and the digest input).
TEST_F(SaveLoad, StoredFilesLoadAndResaveByteForByte) {
  for (const char* name : {"SavedGame-new.json", "SavedGame-full.json"}) {
    SCOPED_TRACE(name);
    const std::string stored = Read(fs::path(SKY_SOURCE_DIR) / "tests/game/core/fixtures" / name);
    // A fixture that is not found reads as "", which would otherwise go on to be tested as a
    // damaged save.
    ASSERT_FALSE(stored.empty());
    Write(stored);
    SaveData::Instance() = SaveData();
    eng::Log::Clear();
    GSF_SaveLoad::LoadProgress();
    EXPECT_TRUE(eng::Log::Contains("Game Load Successful"));
    // Taken before any save, so it shows that the stored digest was loaded unchanged. The save
    // below computes the digest again, and the final comparison shows that it comes out the same.
    EXPECT_EQ(GSF_SaveLoad::Serialize(SaveData::Instance()), stored);
    GSF_SaveLoad::SaveProgress();
    EXPECT_EQ(Read(File()), stored);
  }
}

TEST_F(SaveLoad, WrongMemberNamesTheMemberInTheWarning) {
  // The empty first vehicle is valid, so the warning has to point at index 1, counted from 0.
  Write(R"({"Players": [{}, {"playerRange": true}]})");
  GSF_SaveLoad::LoadProgress();
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning, "Players[1].playerRange"));
}

TEST_F(SaveLoad, UnwritableFolderLogsAndKeepsTheRecord) {
  fs::path blocker = dir / "not-a-folder";
  std::ofstream(blocker) << "x";
  // A regular file stands where the folder should be, so the save file cannot be created under it.
  eng::DataFolder::SetOverride(blocker);
  // Follows the change of folder, so that the next save works out its path from the new one.
  GSF_SaveLoad::ForgetFilePath();
  SaveData::Instance().Coins = 12;
  GSF_SaveLoad::SaveProgress();
  EXPECT_GE(eng::Log::Count(eng::LogLevel::Error), 1);
  EXPECT_EQ(SaveData::Instance().Coins, 12);
  EXPECT_EQ(Read(blocker), "x");
  EXPECT_NE(GSF_SaveLoad::SaveProblem(), "") << "the player is told";
  // A first run there claims no new game was created.
  eng::Log::Clear();
  // With no file to read, the load tries to create one. That write fails too, and the error must
  // appear in place of the success message.
  GSF_SaveLoad::LoadProgress();
  EXPECT_FALSE(eng::Log::Contains("New Game Creation Successful"));
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "Progress not saved"));
  // Once the folder is usable again the problem clears.
  eng::DataFolder::SetOverride(dir);
  GSF_SaveLoad::ForgetFilePath();
  GSF_SaveLoad::SaveProgress();
  // The problem text outlives the failed call and is cleared by a save that succeeds.
  EXPECT_EQ(GSF_SaveLoad::SaveProblem(), "");
}

// A damaged file that could not be moved aside stays byte for byte, whatever saves later.
TEST_F(SaveLoad, DamagedFileThatCannotBeKeptIsNeverWrittenOver) {
  const std::string damaged = R"({"Coins": 900, "Players": [)";
  Write(damaged);
  // The switch stays on until it is turned off below. The checks in between are EXPECTs, which do
  // not leave the test early, so later tests do not inherit it.
  eng::internal::FailMoveAside(true);  // as on a read-only medium
  GSF_SaveLoad::LoadProgress();
  EXPECT_EQ(Read(File()), damaged);
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "could not be moved aside"));
  SaveData::Instance().Coins = 5;
  GSF_SaveLoad::SaveProgress();
  GSF_SaveLoad::LoadProgress();  // a later screen finding the game not initialised
  GSF_SaveLoad::SaveProgress();
  eng::internal::FailMoveAside(false);
  // Moving files works again here, yet a save alone still must not replace the damaged file.
  GSF_SaveLoad::SaveProgress();
  EXPECT_EQ(Read(File()), damaged);
  EXPECT_NE(GSF_SaveLoad::SaveProblem(), "");
  // The player's own reset lets it go.
  GSF_SaveLoad::DeleteProgress();
  // After the delete there is no damaged file left to protect, so this load takes the new-game
  // path and writes a file again.
  GSF_SaveLoad::LoadProgress();
  EXPECT_EQ(FileJson()["IslandLevelUnlocked"], 1);
}

}  // namespace
}  // namespace game
