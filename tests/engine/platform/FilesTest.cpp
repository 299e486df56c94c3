#include "engine/platform/Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <regex>

#include "engine/core/Log.h"
#include "engine/platform/internal/FileFaults.h"
#include "tests/engine/platform/TempDir.h"

namespace eng {
namespace {

using internal::WriteStep;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
  }
  void TearDown() override {
    // The injected fault is global and would make the writes of later tests fail if it stayed set.
    internal::FailAtomicWritesAt(WriteStep::None);
    Log::SetEcho(true);
  }

  std::vector<std::string> Listing() const { return tmp.Listing(); }

  test::TempDir tmp;
};

TEST_F(FilesTest, WriteThenReadKeepsBytes) {
  // The explicit length carries the string past its embedded NUL, where a plain C string would
  // end. The \r\n shows up any newline conversion.
  const std::string text("line 1\r\nline 2\0with nul\n\xc3\xa9", 27);
  auto file = tmp / "SavedGame.json";
  ASSERT_TRUE(WriteFileAtomic(file, text));
  EXPECT_EQ(ReadTextFile(file), text);
  ASSERT_TRUE(WriteFileAtomic(file, "short"));
  EXPECT_EQ(ReadTextFile(file), "short");
  ASSERT_TRUE(WriteFileAtomic(file, ""));
  // An empty file reads as an empty string, which is distinct from the nullopt of a file that
  // cannot be read.
  EXPECT_EQ(ReadTextFile(file), "");
  EXPECT_EQ(Listing(), std::vector<std::string>{"SavedGame.json"});
  EXPECT_EQ(Log::Lines().size(), 0u);
}

TEST_F(FilesTest, MissingFileReadsAsNothingWithoutComplaint) {
  EXPECT_EQ(ReadTextFile(tmp / "nope.json"), std::nullopt);
  EXPECT_FALSE(FileExists(tmp / "nope.json"));
  EXPECT_EQ(Log::Lines().size(), 0u);
  // A folder is not a file.
  EXPECT_FALSE(FileExists(tmp.path()));
  EXPECT_EQ(ReadTextFile(tmp.path()), std::nullopt);
  EXPECT_TRUE(Log::Contains(LogLevel::Warning, "it is a folder"));
}

TEST_F(FilesTest, FailedWriteLeavesOldFileWholeAndNoTemporary) {
  struct Case {
    const char* why;
    WriteStep fault;
    const char* logged;
  };
  const Case cases[] = {
      {"temporary cannot be created", WriteStep::Open, "create temporary file"},
      {"disk full half-way", WriteStep::Write, "write"},
      {"flush to disk fails", WriteStep::Sync, "flush to disk"},
      {"rename fails", WriteStep::Rename, "replace"},
  };
  auto file = tmp / "SavedGame.json";
  const std::string old = "{\n  \"Coins\": 1200\n}\n";
  ASSERT_TRUE(WriteFileAtomic(file, old));
  for (const auto& c : cases) {
    Log::Clear();
    internal::FailAtomicWritesAt(c.fault);
    EXPECT_FALSE(WriteFileAtomic(file, std::string(5000, 'n'))) << c.why;
    EXPECT_EQ(ReadTextFile(file), old) << c.why;
    EXPECT_EQ(Listing(), std::vector<std::string>{"SavedGame.json"}) << c.why;
    EXPECT_TRUE(
        Log::Contains(LogLevel::Error, "Could not write " + file.string() + " (" + c.logged + ")"))
        << c.why;
  }
  internal::FailAtomicWritesAt(WriteStep::None);
  EXPECT_TRUE(WriteFileAtomic(file, "new"));
  EXPECT_EQ(ReadTextFile(file), "new");
}

TEST_F(FilesTest, RealFailuresAreReportedAndHarmless) {
  ASSERT_TRUE(WriteFileAtomic(tmp / "plain", "keep"));
  // The parent is a file: nothing can be created under it.
  EXPECT_FALSE(WriteFileAtomic(tmp / "plain" / "x.json", "data"));
  EXPECT_EQ(ReadTextFile(tmp / "plain"), "keep");
  // The target is a folder: the rename fails and the temporary goes.
  std::filesystem::create_directory(tmp / "dir");
  EXPECT_FALSE(WriteFileAtomic(tmp / "dir", "data"));
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "dir"));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"dir", "plain"}));
  // One error for each of the two failed writes, and none for the good one.
  EXPECT_EQ(Log::Count(LogLevel::Error), 2);
}

TEST_F(FilesTest, DeleteFile) {
  auto file = tmp / "SavedGame.json";
  ASSERT_TRUE(WriteFileAtomic(file, "x"));
  EXPECT_TRUE(DeleteFile(file));
  EXPECT_FALSE(FileExists(file));
  EXPECT_TRUE(DeleteFile(file)) << "nothing there is not a failure";
  std::filesystem::create_directory(tmp / "dir");
  // The folder is empty, and std::filesystem::remove would delete it, so DeleteFile has to refuse
  // folders itself.
  EXPECT_FALSE(DeleteFile(tmp / "dir"));
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "dir"));
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "it is a folder"));
}

TEST_F(FilesTest, MoveAsideNamesByUtcTimeAndNeverOverwrites) {
  auto file = tmp / "SavedGame.json";
  // 2026-03-04 05:06:07 UTC
  const auto when = std::chrono::system_clock::from_time_t(1772600767);
  const std::string stamp = "SavedGame.json.damaged-20260304-050607";

  ASSERT_TRUE(WriteFileAtomic(file, "first"));
  auto a = MoveAside(file, when);
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, tmp / stamp);
  EXPECT_FALSE(FileExists(file));

  ASSERT_TRUE(WriteFileAtomic(file, "second"));
  auto b = MoveAside(file, when);
  ASSERT_TRUE(b);
  EXPECT_EQ(*b, tmp / (stamp + "-2"));

  ASSERT_TRUE(WriteFileAtomic(file, "third"));
  EXPECT_EQ(MoveAside(file, when), tmp / (stamp + "-3"));

  // Read after all three moves, to show that no later move replaced an earlier file.
  EXPECT_EQ(ReadTextFile(*a), "first");
  EXPECT_EQ(ReadTextFile(*b), "second");
  EXPECT_EQ(ReadTextFile(tmp / (stamp + "-3")), "third");
}

TEST_F(FilesTest, MoveAsideWithTheRealClockAndAMissingFile) {
  auto file = tmp / "prefs.json";
  ASSERT_TRUE(WriteFileAtomic(file, "x"));
  auto aside = MoveAside(file);
  ASSERT_TRUE(aside);
  // The real time is unknown here, so only the form of the name is checked. It has no suffix, as
  // nothing else was set aside in this folder.
  EXPECT_TRUE(std::regex_match(aside->filename().string(),
                               std::regex(R"(prefs\.json\.damaged-\d{8}-\d{6})")))
      << *aside;
  // The first call already moved the file away, so there is nothing left to move.
  EXPECT_EQ(MoveAside(file), std::nullopt);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "does not exist"));
}

// Reads return at once and within their limit whatever sits at the name.
TEST_F(FilesTest, ReadsOnlyRegularFilesWithinTheLimit) {
  // Opening a pipe for reading normally blocks until a writer appears, and /dev/zero never ends,
  // so the kind of file must be settled before its content is read.
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", tmp / "zero");
  ASSERT_TRUE(WriteFileAtomic(tmp / "big", std::string(11, 'x')));
  // The limit is inclusive: 10 bytes are read and 11 are refused.
  ASSERT_TRUE(WriteFileAtomic(tmp / "fits", std::string(10, 'x')));
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"fifo", "it is a pipe, not a regular file"},
      {"zero", "it is a device, not a regular file"},
      {"big", "it is 11 bytes, more than the limit of 10 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log::Clear();
    const FileRead r = ReadWholeFile(tmp / c.name, 10);
    // These files exist but are refused, so the result has a reason and missing stays false. Only
    // a name with nothing behind it sets missing.
    EXPECT_FALSE(r.text);
    EXPECT_FALSE(r.missing);
    EXPECT_EQ(r.error, c.reason);
    EXPECT_EQ(ReadTextFile(tmp / c.name, 10), std::nullopt);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, (tmp / c.name).string() + ": " + c.reason));
  }
  EXPECT_EQ(ReadTextFile(tmp / "fits", 10), std::string(10, 'x'));
  EXPECT_TRUE(ReadWholeFile(tmp / "nothing", 10).missing);
}

TEST_F(FilesTest, StaleTemporariesOfTheFileAreRemovedAndNothingElse) {
  auto file = tmp / "SavedGame.json";
  ASSERT_TRUE(WriteFileAtomic(file, "kept"));
  // The old naming (pid and counter: a later process with the same pid used to collide with
  // it and fail) and the new one; then names that are not temporaries of this file.
  const std::string pidName = "SavedGame.json.tmp-" + std::to_string(::getpid()) + "-0";
  for (const std::string& name :
       {pidName, std::string("SavedGame.json.tmp-0123456789abcdef"),
        std::string("SavedGame.json.damaged-20260304-050607"), std::string("prefs.json.tmp-1-2")})
    ASSERT_TRUE(WriteFileAtomic(tmp / name, "{"));
  std::filesystem::create_directory(tmp / "SavedGame.json.tmp-folder");

  EXPECT_TRUE(WriteFileAtomic(file, "new")) << "a stale temporary never blocks a write";
  EXPECT_EQ(RemoveStaleTemporaries(file), 2);
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"SavedGame.json", "SavedGame.json.damaged-20260304-050607",
                                      "SavedGame.json.tmp-folder", "prefs.json.tmp-1-2"}));
  EXPECT_EQ(ReadTextFile(file), "new");
  EXPECT_TRUE(Log::Contains(LogLevel::Info, "Removed 2 unfinished temporary files"));
}

// Temporaries are created only where nothing is: a link planted at the name is not followed.
TEST_F(FilesTest, ExclusiveCreationRefusesALinkAndAnExistingFile) {
  ASSERT_TRUE(WriteFileAtomic(tmp / "target", "precious"));
  std::filesystem::create_symlink(tmp / "target", tmp / "link");
  EXPECT_LT(CreateFileExclusive(tmp / "link"), 0);
  EXPECT_LT(CreateFileExclusive(tmp / "target"), 0);
  EXPECT_EQ(ReadTextFile(tmp / "target"), "precious");
  const int fd = CreateFileExclusive(tmp / "fresh");
  EXPECT_GE(fd, 0);
  ::close(fd);
}

// Scratch folders name their owner: those of processes that are gone are removed at start,
// those of running ones (this test) and other names are left.
TEST_F(FilesTest, ScratchFoldersOfGoneProcessesAreRemoved) {
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  const auto mine = MakeScratchFolder("check");
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->parent_path(), tmp.path());
  std::filesystem::create_directories(
      tmp / ("skystunt-replay-" + std::to_string(gone) + "-abcdef") / "data");
  std::filesystem::create_directories(tmp / "skystunt-fuzz-level-abcdef");
  std::filesystem::create_directories(tmp / "unrelated-1-2");
  EXPECT_EQ(RemoveStaleScratchFolders(), 1);
  EXPECT_TRUE(std::filesystem::is_directory(*mine));
  EXPECT_FALSE(
      std::filesystem::exists(tmp / ("skystunt-replay-" + std::to_string(gone) + "-abcdef")));
  EXPECT_TRUE(std::filesystem::exists(tmp / "skystunt-fuzz-level-abcdef"));
  EXPECT_TRUE(std::filesystem::exists(tmp / "unrelated-1-2"));
  if (old)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

// Only files inside a scratch folder go unflushed: the folder's neighbours, names that climb
// out of it and relative paths stay durable. A write there is still whole.
TEST_F(FilesTest, OnlyPathsInsideAScratchFolderGoUnflushed) {
  const std::filesystem::path t = TemporaryFolder();
  const struct {
    std::filesystem::path path;
    bool scratch;
  } cases[] = {
      {t / "skystunt-daily-12-abcdef" / "w0" / "SavedGame.json", true},
      {t / "skystunt-check-3-xyz" / "a", true},
      {t / "skystunt-daily-12-abcdef", false},
      {t / "skystunt-daily-12-abcdef" / ".." / "SavedGame.json", false},
      {t / "other" / "skystunt-x" / "a", false},
      {t / "SavedGame.json", false},
      {"/home/player/.local/share/skystunt/SavedGame.json", false},
      {"skystunt-daily-1-a/SavedGame.json", false},
  };
  for (const auto& c : cases) EXPECT_EQ(InScratchFolder(c.path), c.scratch) << c.path;
  const auto scratch = MakeScratchFolder("files");
  ASSERT_TRUE(scratch);
  EXPECT_TRUE(WriteFileAtomic(*scratch / "a.json", "{}"));
  EXPECT_EQ(ReadTextFile(*scratch / "a.json"), std::optional<std::string>("{}"));
  std::filesystem::remove_all(*scratch);
}

}  // namespace
}  // namespace eng
