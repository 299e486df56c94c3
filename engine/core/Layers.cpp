#include "engine/core/Layers.h"
#include "engine/core/Content.h"

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace eng {
namespace {

// Slots not named here, such as 3 and 6 to 31, stay empty, which marks them as unnamed.
struct Table {
  std::array<std::string, 32> names;
  Table() {
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
  }
};

Table& T() {
  static Table t;
  return t;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Without this, an empty name would match the first unnamed slot. Where names repeat, the lowest
  // index wins.
  if (name.empty()) return -1;
  auto& t = T();
  for (int i = 0; i < 32; ++i)
    if (t.names[i] == name) return i;
  return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
  static const std::string none;
  if (layer < 0 || layer >= 32) return none;
  return T().names[layer];
}

// With the built-in names, "Water" and "UI" give 1 << 4 | 1 << 5 = 48. The unsigned 1 keeps layer
// 31 valid.
std::uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t mask = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    if (l >= 0) mask |= 1u << l;
  }
  return mask;
}

// Slots past the end of the list are cleared, so two names leave 2 to 31 unnamed; names past the
// 32nd are ignored.
void LayerMask::SetNames(const std::vector<std::string>& names) {
  auto& t = T();
  for (int i = 0; i < 32; ++i) t.names[i] = i < int(names.size()) ? names[i] : std::string();
}

bool LayerMask::Load(const std::string& file) {
  std::string text;
  if (std::string why = ReadContentFile(file, text); !why.empty()) {
    Log::Error(file + ": cannot read the layer table (" + why + ")");
    return false;
  }
  // With exceptions turned off, malformed text gives a discarded value, which the next test
  // catches.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("layers") || !j["layers"].is_array() ||
      j["layers"].size() > 32) {
    Log::Error(file + ": expected {\"layers\": [up to 32 names]}");
    return false;
  }
  std::vector<std::string> names;
  for (auto& n : j["layers"]) {
    if (!n.is_string()) {
      Log::Error(file + ": every layer name must be a string");
      return false;
    }
    names.push_back(n.get<std::string>());
  }
  SetNames(names);
  return true;
}

}  // namespace eng
