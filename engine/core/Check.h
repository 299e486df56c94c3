#pragma once
// Checks for programmer errors: a call the code itself got wrong, never bad input (bad
// input gets a message and is refused). Unlike assert they stay on in release builds, so
// the message reaches whoever ran the build; the message says what to change.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace eng::detail {
[[noreturn]] inline void CheckFailed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: programmer error: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}
[[noreturn]] inline void CheckFailed(const std::string& what, const char* file, int line) {
  CheckFailed(what.c_str(), file, line);
}
}  // namespace eng::detail

// SKY_CHECK(FindEnum(type), "register the enum (RegisterEnum) before naming its values");
// `fix` is a text or a std::string, made only when the check fails.
#define SKY_CHECK(condition, fix) \
  ((condition) ? void(0) : ::eng::detail::CheckFailed(fix, __FILE__, __LINE__))
