#pragma once
// Layer names (0-31) read from content/layers.json, and layer masks built from them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class LayerMask {
 public:
  // -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  static const std::string& LayerToName(int layer);
  // Bits of the named layers; unknown names add nothing.
  static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
  static constexpr std::uint32_t kAll = 0xffffffffu;

  // Loads the table; false (and an error naming the file) when it cannot be read.
  static bool Load(const std::string& file);
  static void SetNames(const std::vector<std::string>& names);
};

}  // namespace eng
