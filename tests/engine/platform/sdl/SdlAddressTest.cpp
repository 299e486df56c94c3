// Finding the program that hands addresses to the browser, and what happens without it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/OpenAddress.h"
#include "engine/platform/sdl/SdlAddress.h"
#include "tests/engine/platform/TempDir.h"

namespace eng {
namespace {

TEST(SdlAddress, ProgramOnPathFindsOnlyExecutableFiles) {
  test::TempDir a, b;
  // A stream creates files without execute permission, so of the two only the one in b, after its
  // chmod, can be run.
  std::ofstream(a / "opener") << "#!/bin/sh\n";
  std::ofstream(b / "opener") << "#!/bin/sh\n";
  ::chmod((b / "opener").c_str(), 0755);
  const std::string pa = a.path().string(), pb = b.path().string();
  EXPECT_FALSE(ProgramOnPath("opener", pa)) << "not executable";
  EXPECT_TRUE(ProgramOnPath("opener", pa + ":" + pb)) << "the second folder has it";
  // A missing folder and an empty entry must not end the search before b is reached.
  EXPECT_TRUE(ProgramOnPath("opener", "/nowhere::" + pb));
  EXPECT_FALSE(ProgramOnPath("missing", pa + ":" + pb));
  EXPECT_FALSE(ProgramOnPath("opener", "")) << "the current folder has none";
}

TEST(SdlAddress, WithoutTheOpenerProgramTheAddressFailsAndTheLogSaysWhy) {
  Log::SetEcho(false);
  Log::Clear();
  test::TempDir empty;
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  ::setenv("PATH", empty.path().c_str(), 1);
  SetAddressOpener(OpenAddressWithSdl);
  const bool opened = OpenAddress("https://skystunt.example/privacy");
  SetAddressOpener({});
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(
      Log::Contains(LogLevel::Warning, "No web browser to open https://skystunt.example/privacy"));
  EXPECT_TRUE(
      Log::Contains(LogLevel::Warning, "Could not open address https://skystunt.example/privacy"));
}

}  // namespace
}  // namespace eng
