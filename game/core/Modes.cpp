#include "game/core/Modes.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace game {
namespace {

std::vector<std::string> ReadModes() {
  const std::string path = eng::ContentPath("modes.json");
  std::string text;
  if (std::string why = eng::ReadContentFile(path, text); !why.empty()) {
    eng::Log::Error("modes: " + why);
    return {};
  }
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  std::vector<std::string> names;
  if (j.is_object() && j.contains("modes") && j["modes"].is_array()) {
    for (const auto& m : j["modes"]) {
      if (!m.is_object() || !m.contains("name") || !m["name"].is_string() ||
          m["name"].get<std::string>().empty()) {
        names.clear();
        break;
      }
      names.push_back(m["name"].get<std::string>());
    }
  }
  if (names.empty())
    eng::Log::Error("modes: " + path + ": expected {\"modes\": [{\"name\": ...}, ...]}");
  return names;
}

}  // namespace

const std::vector<std::string>& ModeNames() {
  static const std::vector<std::string> names = ReadModes();
  return names;
}

int ModeIndex(std::string_view mode) {
  const auto& names = ModeNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == mode) return int(i);
  return -1;
}

int LevelCount(std::string_view mode) {
  int n = 0;
  std::error_code ec;
  while (true) {
    char file[32];
    std::snprintf(file, sizeof file, "/%02d.level.json", n + 1);
    if (!std::filesystem::is_regular_file(eng::ContentPath("levels/" + std::string(mode) + file),
                                          ec))
      return n;
    ++n;
  }
}

int SpecialMode() {
  return int(ModeNames().size());
}

}  // namespace game
