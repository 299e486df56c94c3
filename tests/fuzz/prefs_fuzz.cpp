// Feeds arbitrary bytes to the preference file parser. Whatever it accepts must serialise and
// parse back to the same values, with the same types.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/platform/internal/PrefsFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto values = eng::internal::ParsePrefs(text, &error);
  if (!values) {
    if (error.empty()) std::abort();  // a refusal must say why
    return 0;
  }
  auto again = eng::internal::ParsePrefs(eng::internal::SerialisePrefs(*values), &error);
  if (!again || *again != *values) std::abort();
  for (const auto& [key, value] : *values)
    if (again->at(key).index() != value.index()) std::abort();
  return 0;
}
