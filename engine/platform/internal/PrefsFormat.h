#pragma once
// The preference file's format, apart from the store so that tests and the fuzz target can
// drive the parser directly. The file is one JSON object: integers are JSON integers, floats
// are JSON numbers with a fraction or exponent, strings are strings. Anything else (another
// type, an integer outside int, text that is not such an object) makes the whole file damaged.

#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/Prefs.h"

namespace eng::internal {

// Parsed values, or empty with `error` saying what is wrong (with the key where there is one).
std::optional<Prefs::Values> ParsePrefs(std::string_view text, std::string* error = nullptr);

// Pretty-printed, keys in order; ParsePrefs(SerialisePrefs(v)) == v for every storable v.
std::string SerialisePrefs(const Prefs::Values& values);

}  // namespace eng::internal
