#pragma once
// A test that cannot run here (no GL context, no shipped content) is skipped on a developer's
// machine, but fails where every test must run: scripts/test, and so CI, sets
// SKYSTUNT_NO_SKIPS=1. A skip that CI counted as a pass would hide a missing package.
//
//   if (!window) SKY_SKIP_OR_FAIL("no GL context: " << error);

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace skytest {
inline bool SkipsFail() {
  const char* v = std::getenv("SKYSTUNT_NO_SKIPS");
  return v && *v && std::strcmp(v, "0") != 0;
}
inline const char* SkipNote() {
  return SkipsFail()
             ? " (SKYSTUNT_NO_SKIPS is set: install what the test needs, see scripts/packages.txt)"
             : "";
}
}  // namespace skytest

// One statement, so it sits in an if without braces.
#define SKY_SKIP_OR_FAIL(why)                                                  \
  return ::testing::internal::AssertHelper(                                    \
             ::skytest::SkipsFail() ? ::testing::TestPartResult::kFatalFailure \
                                    : ::testing::TestPartResult::kSkip,        \
             __FILE__, __LINE__, "") = ::testing::Message() << why << ::skytest::SkipNote()
