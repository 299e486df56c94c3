#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "tests/engine/platform/TempDir.h"

namespace eng {
namespace {

using Env = std::map<std::string, std::string>;

DataFolder::EnvLookup Lookup(const Env& env) {
  // The map is captured by copy, so the function stays valid after the argument is gone. A missing
  // name gives nullopt and an empty value gives "", which lets the table test both cases.
  return [env](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

TEST(DataFolder, ResolutionOrder) {
  struct Case {
    const char* why;
    std::string override;
    Env env;
    std::string expected;
  };
  const Case cases[] = {
      {"--data-dir wins over everything",
       "/opt/d",
       {{"SKYSTUNT_DATA_DIR", "/e"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}},
       "/opt/d"},
      {"then SKYSTUNT_DATA_DIR",
       "",
       {{"SKYSTUNT_DATA_DIR", "/e"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}},
       "/e"},
      {"a relative SKYSTUNT_DATA_DIR is taken as given", "", {{"SKYSTUNT_DATA_DIR", "rel"}}, "rel"},
      {"then XDG_DATA_HOME/skystunt", "", {{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x/skystunt"},
      {"an empty SKYSTUNT_DATA_DIR counts as unset",
       "",
       {{"SKYSTUNT_DATA_DIR", ""}, {"XDG_DATA_HOME", "/x"}},
       "/x/skystunt"},
      {"then HOME/.local/share/skystunt", "", {{"HOME", "/h"}}, "/h/.local/share/skystunt"},
      {"an empty XDG_DATA_HOME counts as unset",
       "",
       {{"XDG_DATA_HOME", ""}, {"HOME", "/h"}},
       "/h/.local/share/skystunt"},
      {"a relative XDG_DATA_HOME is ignored",
       "",
       {{"XDG_DATA_HOME", "x"}, {"HOME", "/h"}},
       "/h/.local/share/skystunt"},
      {"nothing set: a folder in the working folder", "", {}, "skystunt-data"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DataFolder::Resolve(c.override, Lookup(c.env)), std::filesystem::path(c.expected))
        << c.why;
  }
}

TEST(DataFolder, RealEnvironmentIsRead) {
  test::TempDir tmp;
  const char* old = std::getenv("SKYSTUNT_DATA_DIR");
  std::string saved = old ? old : "";
  ::setenv("SKYSTUNT_DATA_DIR", (tmp / "from-env").c_str(), 1);
  DataFolder::SetOverride({});
  EXPECT_EQ(DataFolder::Current().root(), tmp / "from-env");
  DataFolder::SetOverride(tmp / "from-flag");
  EXPECT_EQ(DataFolder::Current().root(), tmp / "from-flag");
  if (old)
    ::setenv("SKYSTUNT_DATA_DIR", saved.c_str(), 1);
  else
    ::unsetenv("SKYSTUNT_DATA_DIR");
  DataFolder::SetOverride({});
}

TEST(DataFolder, PathCreatesTheFolderWhenMissing) {
  test::TempDir tmp;
  DataFolder folder(tmp / "a" / "b");
  EXPECT_FALSE(std::filesystem::exists(tmp / "a"));
  auto file = folder.Path("SavedGame.json");
  EXPECT_EQ(file, tmp / "a" / "b" / "SavedGame.json");
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "a" / "b"));
  EXPECT_TRUE(WriteFileAtomic(file, "{}"));
  // Removed while running: the next use makes it again.
  std::filesystem::remove_all(tmp / "a");
  EXPECT_TRUE(WriteFileAtomic(folder.Path("SavedGame.json"), "{}"));
}

TEST(DataFolder, FolderThatCannotBeMadeIsReportedOnce) {
  test::TempDir tmp;
  ASSERT_TRUE(WriteFileAtomic(tmp / "file", "x"));
  Log::SetEcho(false);
  Log::Clear();
  // The parent is a regular file, so no folder can be created below it.
  DataFolder folder(tmp / "file" / "sub");
  EXPECT_FALSE(folder.Ensure());
  folder.Path("prefs.json");
  // Ensure and Path both fail here, but together they may log only one error.
  EXPECT_EQ(Log::Count(LogLevel::Error), 1);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, (tmp / "file" / "sub").string()));
  Log::SetEcho(true);
}

}  // namespace
}  // namespace eng
