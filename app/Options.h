#pragma once
// The skystunt command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  std::string scene;  // empty: the first scene of the game
  std::optional<long> frames;
  std::string dataDir;
  std::optional<std::uint32_t> seed;
  std::string script;
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool debugDraw = false;  // collider outlines from the start (F3 toggles)
  std::string screenshot;
  std::string date;  // YYYY-MM-DD for the daily reward calendar; empty: today (headless: fixed)
  std::string check;  // a scene or prefab file to check instead of playing
  bool help = false, version = false;
};

// False with `error` set on a bad command line.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string UsageText();

}  // namespace app
