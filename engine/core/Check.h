#pragma once
// Checks for programmer errors: a call the code itself got wrong, never bad input (bad
// input gets a message and is refused). Unlike assert they stay on in release builds, so
// the message reaches whoever ran the build; the message says what to change.

#include <cstdio>
#include <cstdlib>

namespace eng::detail {
[[noreturn]] inline void CheckFailed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: programmer error: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}
}  // namespace eng::detail

// SKY_CHECK(FindEnum(type), "register the enum (RegisterEnum) before naming its values");
#define SKY_CHECK(condition, fix) \
  ((condition) ? void(0) : ::eng::detail::CheckFailed(fix, __FILE__, __LINE__))
