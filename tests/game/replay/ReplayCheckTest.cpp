#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/Files.h"
#include "game/replay/ReplayCheck.h"
#include "game/replay/SelfRun.h"

namespace game {
namespace {

// The reason a failed check gives is the run's own last word, not a guess from its status.
TEST(CheckFailure, SaysWhatTheRunSaidElseWhatItsStatusMeans) {
  const std::string diverged = std::string("[info] No ad provider\n") +
                               "skystunt: replay of island:02: finished in 13.48 s\n" +
                               "skystunt: " + kReplayDidNotRepeat +
                               " (stored: x); nothing is kept\n";
  struct Case {
    int status;
    std::string output, expected;
  } cases[] = {
      {0, "skystunt: reproduced the stored run\n", ""},
      {2, "skystunt: replay refused, nothing is written or paid: the header line is cut short",
       "replay refused, nothing is written or paid: the header line is cut short"},
      {1, diverged, std::string(kReplayDidNotRepeat) + " (stored: x); nothing is kept"},
      {-1, "", "the check was stopped before its end"},
      {127, "", "the program could not be started again"},
      {3, "[warning] a log line only\nno name in front\n", "the check ended with status 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckFailure(c.status, c.output), c.expected) << c.output;
}

// A child's output lands in the file named, whole, once the child has ended; this test's own
// program stands in for the game.
TEST(SelfRun, ChildsOutputGoesToItsLogFile) {
  if (!CanRunSelf()) GTEST_SKIP() << "this platform cannot start itself";
  const auto folder = eng::MakeScratchFolder("selfrun-test");
  ASSERT_TRUE(folder);
  SelfRunFiles files;
  files.log = (*folder / "child.log").string();
  std::string error;
  const int child = RunSelf({"--gtest_list_tests", "--gtest_filter=CheckFailure.*"}, error, files);
  ASSERT_GT(child, 0) << error;
  EXPECT_EQ(PollSelf(child, true), 0);
  const auto text = eng::ReadWholeFile(files.log, 1 << 20).text;
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("SaysWhatTheRunSaidElseWhatItsStatusMeans"), std::string::npos) << *text;

  files.log = (*folder / "no" / "such" / "folder.log").string();
  EXPECT_EQ(RunSelf({"--gtest_list_tests"}, error, files), -1);
  EXPECT_NE(error.find("folder.log"), std::string::npos) << error;
  std::error_code ec;
  std::filesystem::remove_all(*folder, ec);
}

}  // namespace
}  // namespace game
