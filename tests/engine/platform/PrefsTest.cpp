#include "engine/platform/Prefs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/platform/internal/FileFaults.h"
#include "engine/platform/internal/PrefsFormat.h"
#include "tests/engine/platform/TempDir.h"

extern char** environ;

namespace eng {
namespace {

constexpr const char* kChildDirVar = "SKY_PREFS_CHILD_DIR";

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
  }
  void TearDown() override {
    // The fault switches outlive a test, so they are cleared here even when a failed assertion
    // ended it early.
    internal::FailAtomicWritesAt(internal::WriteStep::None);
    internal::FailMoveAside(false);
    Log::SetEcho(true);
  }
  std::filesystem::path File() const { return tmp / Prefs::kFileName; }

  std::vector<std::string> Listing() const { return tmp.Listing(); }

  test::TempDir tmp;
};

TEST_F(PrefsTest, TypedGetSetAndDelete) {
  Prefs p(File());
  // The file does not exist yet; that is an empty store, not an error, and the log must still be
  // empty at the end.
  EXPECT_EQ(p.GetInt("IsFirsttime"), 0);
  EXPECT_EQ(p.GetInt("IsFirsttime", 7), 7);
  EXPECT_FALSE(p.HasKey("IsFirsttime"));

  p.SetInt("IsFirsttime", 1);
  p.SetFloat("volume", 0.25f);
  p.SetString("name", "Ada");
  EXPECT_EQ(p.GetInt("IsFirsttime"), 1);
  EXPECT_EQ(p.GetFloat("volume"), 0.25f);
  EXPECT_EQ(p.GetString("name"), "Ada");

  // A getter of another type sees the default, not a conversion.
  EXPECT_EQ(p.GetInt("volume", -1), -1);
  EXPECT_EQ(p.GetInt("name", -1), -1);
  EXPECT_EQ(p.GetFloat("IsFirsttime", -1.0f), -1.0f);
  EXPECT_EQ(p.GetString("IsFirsttime", "none"), "none");

  // Setting another type replaces the key's type.
  p.SetFloat("IsFirsttime", 2.0f);
  EXPECT_EQ(p.GetInt("IsFirsttime", -1), -1);
  EXPECT_EQ(p.GetFloat("IsFirsttime"), 2.0f);

  p.DeleteKey("IsFirsttime");
  EXPECT_FALSE(p.HasKey("IsFirsttime"));
  EXPECT_TRUE(p.HasKey("name"));
  p.DeleteKey("never-there");
  p.DeleteAll();
  EXPECT_FALSE(p.HasKey("name"));
  EXPECT_TRUE(p.values().empty());
  EXPECT_EQ(Log::Lines().size(), 0u);
}

TEST_F(PrefsTest, EveryChangeIsOnDiskAtOnce) {
  Prefs p(File());
  p.SetInt("coins", 5);
  p.SetFloat("whole", 2.0f);  // an integral float must stay a float
  p.SetFloat("tenth", 0.1f);
  p.SetString("empty", "");
  p.SetInt("gone", 1);
  p.DeleteKey("gone");
  // Built while p is still alive and without a call to Save, so it sees only what each change
  // wrote by itself.
  Prefs fresh(File());
  EXPECT_EQ(fresh.values(), p.values());
  EXPECT_EQ(fresh.GetInt("whole", -1), -1);
  EXPECT_EQ(fresh.GetFloat("whole"), 2.0f);
  EXPECT_EQ(fresh.GetFloat("tenth"), 0.1f);
  EXPECT_TRUE(fresh.HasKey("empty"));
  EXPECT_FALSE(fresh.HasKey("gone"));

  p.DeleteAll();
  EXPECT_TRUE(Prefs(File()).values().empty());
  EXPECT_EQ(Listing(), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefsTest, ValuesJsonCannotHoldAreRefused) {
  Prefs p(File());
  p.SetFloat("f", 1.5f);
  p.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
  p.SetFloat("f", std::numeric_limits<float>::infinity());
  p.SetString("s", "\xff\xfe");
  p.SetInt("\xc3", 1);
  EXPECT_EQ(p.GetFloat("f"), 1.5f);
  EXPECT_FALSE(p.HasKey("s"));
  EXPECT_EQ(p.values().size(), 1u);
  EXPECT_EQ(Log::Count(LogLevel::Warning), 4);
  EXPECT_EQ(Prefs(File()).values(), p.values());
}

TEST_F(PrefsTest, DamagedFileIsMovedAsideAndStoreStartsEmpty) {
  struct Case {
    const char* why;
    std::string text;
    const char* reason;  // part of the warning
  };
  const Case cases[] = {
      {"not JSON", "{\"IsFirsttime\": 1", "not valid JSON"},
      {"cut short to nothing", "", "not valid JSON"},
      {"not an object", "[1, 2]", "expected a JSON object, found a array"},
      {"a value of another type", "{\"a\": 1, \"b\": true}", "key \"b\""},
      {"an int too large", "{\"big\": 3000000000}", "does not fit an int"},
      {"a float too large", "{\"huge\": 1e300}", "does not fit a float"},
      {"a number too large for a double", "{\"huge\": 1e400}",
       "member \"huge\" (line 1) holds 1e400"},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    auto file = dir / Prefs::kFileName;
    ASSERT_TRUE(WriteFileAtomic(file, c.text));
    Log::Clear();
    Prefs p(file);
    EXPECT_TRUE(p.values().empty()) << c.why;
    EXPECT_FALSE(FileExists(file)) << c.why;
    // The warning names the file, the fault and where the bytes went; the bytes are intact.
    ASSERT_EQ(Log::Count(LogLevel::Warning), 1) << c.why;
    const std::string line = Log::Lines().back().text;
    EXPECT_NE(line.find(file.string() + " is damaged"), std::string::npos) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    std::filesystem::path aside;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) aside = e.path();
    EXPECT_NE(line.find(aside.string()), std::string::npos) << line;
    EXPECT_EQ(ReadTextFile(aside), c.text) << c.why;
    // The store works on: the next change makes a good file again.
    p.SetInt("IsFirsttime", 1);
    EXPECT_EQ(Prefs(file).GetInt("IsFirsttime"), 1) << c.why;
  }
}

TEST_F(PrefsTest, DamagedFileThatCannotBeMovedIsNeverOverwritten) {
  ASSERT_TRUE(WriteFileAtomic(File(), "{\"IsFirsttime\": tru"));
  internal::FailMoveAside(true);
  Prefs p(File());
  // Switched off before the change below, so the refusal to write comes from what p met when it
  // was built and not from the switch.
  internal::FailMoveAside(false);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, File().string() + " is damaged"));
  p.SetInt("IsFirsttime", 1);
  EXPECT_EQ(p.GetInt("IsFirsttime"), 1) << "the store still works in memory";
  EXPECT_FALSE(p.Save());
  EXPECT_EQ(ReadTextFile(File()), "{\"IsFirsttime\": tru");
  EXPECT_EQ(Listing(), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefsTest, FailedWriteKeepsValueInMemoryAndSaveRetries) {
  Prefs p(File());
  p.SetInt("coins", 1);
  // The write fails before the old file is replaced, so the disk keeps 1 while memory holds 2.
  // Save later writes the values in memory, with no need to set them again.
  internal::FailAtomicWritesAt(internal::WriteStep::Sync);
  p.SetInt("coins", 2);
  EXPECT_EQ(p.GetInt("coins"), 2);
  EXPECT_EQ(Prefs(File()).GetInt("coins"), 1) << "the old file is whole";
  EXPECT_FALSE(p.Save());
  internal::FailAtomicWritesAt(internal::WriteStep::None);
  EXPECT_TRUE(p.Save());
  EXPECT_EQ(Prefs(File()).GetInt("coins"), 2);
  EXPECT_EQ(Listing(), std::vector<std::string>{"prefs.json"});
}

// Several keys in one write reach the file together or not at all, and a failed write leaves
// the store as the file is.
TEST_F(PrefsTest, AnUpdateOfSeveralKeysIsAllOrNothing) {
  Prefs p(File());
  p.SetString("claim", "1:1");
  p.SetString("pending", "old");
  internal::FailAtomicWritesAt(internal::WriteStep::Rename);
  EXPECT_FALSE(p.Update({{"claim", std::string("2:2")}, {"pending", std::nullopt}}));
  internal::FailAtomicWritesAt(internal::WriteStep::None);
  EXPECT_EQ(p.GetString("claim"), "1:1");
  EXPECT_EQ(p.GetString("pending"), "old");
  ASSERT_TRUE(p.Update({{"claim", std::string("2:2")}, {"pending", std::nullopt}, {"n", 3}}));
  const Prefs back(File());
  EXPECT_EQ(back.GetString("claim"), "2:2");
  EXPECT_FALSE(back.HasKey("pending"));
  EXPECT_EQ(back.GetInt("n"), 3);
}

TEST(PrefsFormat, RoundTripsEveryValue) {
  // Values at the edges of each type. The last string gives its length, 3, because one built from
  // the literal alone would end at the NUL; 1/3 needs enough digits in the text to come back as
  // the same float.
  const Prefs::Values values = {
      {"", 0},
      {"min", std::numeric_limits<int>::min()},
      {"max", std::numeric_limits<int>::max()},
      {"tiny", std::numeric_limits<float>::denorm_min()},
      {"largest", std::numeric_limits<float>::max()},
      {"negzero", -0.0f},
      {"third", 1.0f / 3.0f},
      {"text", std::string("quote \" backslash \\ newline \n tab \t \xc3\xa9 \xf0\x9f\x9a\x97")},
      {"nul", std::string("a\0b", 3)},
  };
  auto text = internal::SerialisePrefs(values);
  std::string error;
  auto back = internal::ParsePrefs(text, &error);
  ASSERT_TRUE(back) << error << "\n" << text;
  EXPECT_EQ(*back, values);
  for (const auto& [key, v] : *back) EXPECT_EQ(v.index(), values.at(key).index()) << key;
}

TEST(PrefsFormat, AcceptsHandWrittenFiles) {
  // The spelling of a number chooses its type: 7 and -4 become ints, while 1e2 becomes the float
  // 100 for its exponent, although it is whole.
  auto v = internal::ParsePrefs(R"({ "i": -4, "u": 7, "f": 1e2, "g": 0.5, "s": "x" })");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->at("i"), Prefs::Value(-4));
  EXPECT_EQ(v->at("u"), Prefs::Value(7));
  EXPECT_EQ(v->at("f"), Prefs::Value(100.0f));
  EXPECT_EQ(v->at("g"), Prefs::Value(0.5f));
  EXPECT_EQ(v->at("s"), Prefs::Value(std::string("x")));
  EXPECT_TRUE(internal::ParsePrefs("{}"));
}

TEST_F(PrefsTest, CurrentDefaultsToTheDataFolderAndCanBeReplaced) {
  DataFolder::SetOverride(tmp / "data");
  // Dropping the current store after the override is set makes the next Current() build one in the
  // data folder, which here is tmp/data.
  Prefs::SetCurrent(nullptr);
  Prefs::Current().SetInt("IsFirsttime", 1);
  EXPECT_EQ(Prefs::Current().file(), tmp / "data" / "prefs.json");
  EXPECT_EQ(Prefs(tmp / "data" / "prefs.json").GetInt("IsFirsttime"), 1);

  Prefs::SetCurrent(std::make_unique<Prefs>(tmp / "other.json"));
  EXPECT_FALSE(Prefs::Current().HasKey("IsFirsttime"));
  Prefs::SetCurrent(nullptr);
  DataFolder::SetOverride({});
}

// Values written by one process are read by the next: this test runs its own binary again
// as a child that reads the store, checks it and adds a key the parent then reads.
TEST_F(PrefsTest, PersistsAcrossARealProcessRestart) {
  {
    Prefs p(File());
    p.SetInt("IsFirsttime", 1);
    p.SetFloat("volume", 0.3f);
    p.SetString("name", "Zo\xc3\xab");
  }
  test::TempDir logs;
  const std::string out = (logs / "child.txt").string();
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "GTEST_", 6) != 0 && std::strncmp(*e, kChildDirVar, 19) != 0)
      env.emplace_back(*e);
  env.push_back(std::string(kChildDirVar) + "=" + tmp.path().string());
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=PrefsChild.ReadsWhatTheParentWrote";
  std::vector<char*> argv{self.data(), filter.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(rc, 0) << std::strerror(rc);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "child failed:\n"
      << ReadTextFile(out).value_or("(no output)");

  Prefs after(File());
  EXPECT_EQ(after.GetString("child"), "read IsFirsttime=1 volume=0.3 name=Zo\xc3\xab");
  EXPECT_EQ(after.GetInt("IsFirsttime"), 1);
}

TEST(PrefsChild, ReadsWhatTheParentWrote) {
  const char* dir = std::getenv(kChildDirVar);
  if (dir == nullptr) GTEST_SKIP() << "runs only as the child of PersistsAcrossARealProcessRestart";
  Prefs p(std::filesystem::path(dir) / Prefs::kFileName);
  EXPECT_EQ(p.GetInt("IsFirsttime"), 1);
  EXPECT_EQ(p.GetFloat("volume"), 0.3f);
  EXPECT_EQ(p.GetString("name"), "Zo\xc3\xab");
  char buf[32];
  // %g gives six significant digits, so 0.3f, which is about 0.30000001, prints as 0.3, the text
  // the parent expects.
  std::snprintf(buf, sizeof buf, "%g", double(p.GetFloat("volume")));
  p.SetString("child", "read IsFirsttime=" + std::to_string(p.GetInt("IsFirsttime")) +
                           " volume=" + buf + " name=" + p.GetString("name"));
}

}  // namespace
}  // namespace eng
