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
  std::string date;   // YYYY-MM-DD for the daily reward calendar; empty: today (headless: fixed)
  std::string check;  // a scene or prefab file to check instead of playing
  std::string play;   // MODE:LEVEL to start directly
  int vehicle = 1, paint = 1;  // 1-based, with --play or --bot
  std::string record;          // write the run's replay here
  std::string replay;          // play this replay and check its outcome
  std::string poses;           // with --replay: write the run's pose track here
  std::optional<bool> ghost;   // --ghost on|off: stored as the ghost preference
  bool simulateAds = false;    // --ads simulate: the ad simulator instead of no provider
  std::string bot;             // MODE:LEVEL for the bot to finish
  std::string tolerance;       // a bot's replay: how many small changes to it still finish
  std::string from;            // with --bot: a run of the bot's to drive before searching
  bool checkLevels = false;
  std::vector<std::string> checkFiles;  // --check-levels FILE...; empty: every level
  std::string generate;      // MODE:NN: write the generated level file to standard output
  std::string par;           // with --generate: the bot's time, which sets the countdown
  bool noCountdown = false;  // with --generate: a level without a clock
  std::string place;         // with --generate: the level's place in its mode (NN)
  std::string lesson;        // with --generate: whose lesson text it shows (NN, 0: none)
  std::string difficulty;    // with --generate: its measured difficulty 0..1, for the rewards
  std::string daily;         // YYYY-MM-DD: make and prove that day's level
  bool print = false;        // with --daily: write the level file to standard output
  bool help = false, version = false;
};

// False with `error` set on a bad command line.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string UsageText();

}  // namespace app
