#include "app/Options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace app {
namespace {

// Succeeds only when strtol consumed the whole string: "12x" stops at the x and is refused, while
// "+5" passes. v is written even on failure, so callers must test the result before using it.
bool ToLong(const std::string& s, long& v) {
  // strtol reports overflow through errno but never clears it, so an old error would otherwise
  // fail a good number.
  errno = 0;
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  // An empty string also leaves end on the terminator, hence the separate test for it.
  return errno == 0 && !s.empty() && end && *end == '\0';
}

// One row per option: how it is written, what it takes, its --help text and what it sets.
// `help` may hold several lines; the later ones are indented under the first.
enum class Takes { nothing, value, files };

struct Option {
  const char* name;
  const char* alias;  // another spelling, or nullptr
  const char* shown;  // the value as --help shows it ("N", "[FILE...]"), or ""
  Takes takes;
  const char* help;
  // Called with the option's value (empty for Takes::nothing; for Takes::files once with
  // nothing and then once per file). False with `error` set refuses the command line.
  bool (*apply)(Options& o, const std::string& v, std::string& error);
};

bool Fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

bool Number1To99(const char* option, const std::string& v, int& out, std::string& error) {
  long n = 0;
  if (!ToLong(v, n) || n < 1 || n > 99)
    return Fail(error, std::string(option) + " needs a number from 1 to 99, got '" + v + "'");
  out = int(n);
  return true;
}

const std::vector<Option>& Table() {
  using S = const std::string&;
  using E = std::string&;
  static const std::vector<Option> table = {
      {"--headless", nullptr, "", Takes::nothing,
       "no window and no sound; a manual clock of 0.02 s per frame",
       [](Options& o, S, E) { return o.headless = true; }},
      {"--scene", nullptr, "NAME", Takes::value,
       "start in scene NAME (content/scenes/NAME.scene.json)",
       [](Options& o, S v, E) { return o.scene = v, true; }},
      {"--frames", nullptr, "N", Takes::value, "stop after N frames",
       [](Options& o, S v, E error) {
         long n = 0;
         if (!ToLong(v, n) || n < 0)
           return Fail(error, "--frames needs a whole number >= 0, got '" + v + "'");
         o.frames = n;
         return true;
       }},
      {"--data-dir", nullptr, "DIR", Takes::value, "keep the save file and preferences in DIR",
       [](Options& o, S v, E) { return o.dataDir = v, true; }},
      {"--seed", nullptr, "N", Takes::value, "seed the random source",
       [](Options& o, S v, E error) {
         long n = 0;
         if (!ToLong(v, n) || n < 0 || n > 0xffffffffL)
           return Fail(error, "--seed needs a whole number from 0 to 4294967295, got '" + v + "'");
         o.seed = std::uint32_t(n);
         return true;
       }},
      {"--script", nullptr, "FILE", Takes::value,
       "drive the game with a script (implies --headless)",
       [](Options& o, S v, E) { return o.script = v, o.headless = true; }},
      {"--windowed", nullptr, "WxH", Takes::value, "window size (default 1280x720)",
       [](Options& o, S v, E error) {
         const auto x = v.find('x');
         long w = 0, h = 0;
         if (x == std::string::npos || !ToLong(v.substr(0, x), w) || !ToLong(v.substr(x + 1), h) ||
             w < 160 || h < 120 || w > 16384 || h > 16384)
           return Fail(error, "--windowed needs WIDTHxHEIGHT such as 1280x720, got '" + v + "'");
         o.width = int(w);
         o.height = int(h);
         return true;
       }},
      {"--fullscreen", nullptr, "", Takes::nothing, "start in full screen",
       [](Options& o, S, E) { return o.fullscreen = true; }},
      {"--screenshot", nullptr, "PATH", Takes::value,
       "write the last drawn frame as PNG when the run ends\n(headless runs draw it offscreen)",
       [](Options& o, S v, E) { return o.screenshot = v, true; }},
      {"--debug-draw", nullptr, "", Takes::nothing,
       "outline colliders and triggers (F3 toggles while playing)",
       [](Options& o, S, E) { return o.debugDraw = true; }},
      {"--date", nullptr, "YYYY-MM-DD", Takes::value,
       "the calendar date the daily rewards and the daily challenge count\n(headless: 2026-01-01)",
       [](Options& o, S v, E error) {
         const bool shape = v.size() == 10 && v[4] == '-' && v[7] == '-' &&
                            std::all_of(v.begin(), v.end(),
                                        [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
         if (!shape) return Fail(error, "--date needs a date such as 2026-12-23, got '" + v + "'");
         o.date = v;
         return true;
       }},
      {"--check", nullptr, "FILE", Takes::value,
       "report every fault of a scene or prefab file, then exit",
       [](Options& o, S v, E) { return o.check = v, true; }},
      {"--play", nullptr, "MODE:LEVEL", Takes::value,
       "start that level directly (island:1, fixture:1, daily:2027-01-02)",
       [](Options& o, S v, E) { return o.play = v, true; }},
      {"--vehicle", nullptr, "N", Takes::value,
       "the vehicle to drive with --play or --bot (default 1)",
       [](Options& o, S v, E error) { return Number1To99("--vehicle", v, o.vehicle, error); }},
      {"--paint", nullptr, "N", Takes::value, "the vehicle's paint with --play (default 1)",
       [](Options& o, S v, E error) { return Number1To99("--paint", v, o.paint, error); }},
      {"--record", nullptr, "FILE", Takes::value,
       "with --play: write the run's input replay to FILE; with\n--replay: write the same run "
       "again with this "
       "build's end\nstate, once it ends with the stored outcome",
       [](Options& o, S v, E) { return o.record = v, true; }},
      {"--replay", nullptr, "FILE", Takes::value,
       "play an input replay headless; exit 0 only when it ends as stored",
       [](Options& o, S v, E) { return o.replay = v, o.headless = true; }},
      {"--ghost", nullptr, "on|off", Takes::value,
       "show the ghost car of your best run (or the par run) in levels;\nkept in the data folder's "
       "prefs.json "
       "(default on); the settings\nwindow's GHOST CAR row switches the same preference",
       [](Options& o, S v, E error) {
         if (v != "on" && v != "off")
           return Fail(error, "--ghost needs on or off, got '" + v + "'");
         o.ghost = v == "on";
         return true;
       }},
      {"--ads", nullptr, "none|simulate", Takes::value,
       "no ad provider (default: no interstitials or banners; rewarded\noffers are a short card "
       "you choose) or the "
       "ad simulator's\nstand-in interstitials, banners and videos",
       [](Options& o, S v, E error) {
         if (v != "none" && v != "simulate")
           return Fail(error, "--ads needs none or simulate, got '" + v + "'");
         o.simulateAds = v == "simulate";
         return true;
       }},
      {"--poses", nullptr, "FILE", Takes::value,
       "with --replay: also write where the vehicle was each frame\n(the ghost car's track) to "
       "FILE",
       [](Options& o, S v, E) { return o.poses = v, true; }},
      {"--check-levels", nullptr, "[FILE...]", Takes::files,
       "check every level file (or those named) and replay\nthe replay stored beside each one; "
       "daily:FROM..TO makes and\nproves those days' daily levels",
       [](Options& o, S v, E) {
         o.checkLevels = o.headless = true;
         if (!v.empty()) o.checkFiles.push_back(v);
         return true;
       }},
      {"--bot", nullptr, "MODE:LEVEL", Takes::value,
       "let the bot finish the level headless (MODE:LEVEL or a level\nfile); writes its replay "
       "beside the level "
       "file (or --record FILE);\n--from FILE drives the bot's run in FILE first and searches\n"
       "only when it no longer finishes",
       [](Options& o, S v, E) { return o.bot = v, o.headless = true; }},
      {"--from", nullptr, "FILE", Takes::value, nullptr,
       [](Options& o, S v, E) { return o.from = v, true; }},
      {"--tolerance", nullptr, "FILE", Takes::value,
       "drive the bot's replay FILE again with 64 small changes, one\neach, and tell how many "
       "still finish (how exact the run must be)",
       [](Options& o, S v, E) { return o.tolerance = v, o.headless = true; }},
      {"--generate", nullptr, "MODE:NN", Takes::value,
       "write the generated level file of that mode and number to\nstandard output; --seed N picks "
       "the seed "
       "(default 1),\n--par SECONDS sets its countdown from the bot's time,\n--no-countdown leaves "
       "the clock out, --place NN puts it at another place\nin the mode (its lesson and clock), "
       "--lesson NN shows level NN's lesson\n(0: none), --difficulty D (0..1) sets its rewards",
       [](Options& o, S v, E) { return o.generate = v, true; }},
      {"--par", nullptr, "SECONDS", Takes::value, nullptr,
       [](Options& o, S v, E) { return o.par = v, true; }},
      {"--no-countdown", nullptr, "", Takes::nothing, nullptr,
       [](Options& o, S, E) { return o.noCountdown = true; }},
      {"--place", nullptr, "NN", Takes::value, nullptr,
       [](Options& o, S v, E) { return o.place = v, true; }},
      {"--lesson", nullptr, "NN", Takes::value, nullptr,
       [](Options& o, S v, E) { return o.lesson = v, true; }},
      {"--difficulty", nullptr, "D", Takes::value, nullptr,
       [](Options& o, S v, E) { return o.difficulty = v, true; }},
      {"--daily", nullptr, "YYYY-MM-DD", Takes::value,
       "make that day's daily level and prove it with the bot, kept in\nthe data folder's daily/; "
       "with "
       "--print the level file goes to\nstandard output instead, and --record FILE writes the "
       "bot's run",
       [](Options& o, S v, E) { return o.daily = v, o.headless = true; }},
      {"--print", nullptr, "", Takes::nothing, nullptr,
       [](Options& o, S, E) { return o.print = true; }},
      {"--help", "-h", "", Takes::nothing, "show this text",
       [](Options& o, S, E) { return o.help = true; }},
      {"--version", nullptr, "", Takes::nothing, "show the version",
       [](Options& o, S, E) { return o.version = true; }},
  };
  return table;
}

}  // namespace

std::string UsageText() {
  constexpr std::size_t kColumn = 20;  // where the help text starts, after two spaces
  std::string out = "Usage: skystunt [options]\n";
  for (const Option& opt : Table()) {
    if (!opt.help) continue;  // told under another option
    std::string head = std::string(opt.name) + (*opt.shown ? " " : "") + opt.shown;
    head += head.size() < kColumn ? std::string(kColumn - head.size(), ' ') : "  ";
    std::string help = opt.help;
    for (std::size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += kColumn + 3)
      help.insert(at + 1, kColumn + 2, ' ');
    out += "  " + head + help + "\n";
  }
  return out;
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto& table = Table();
    const auto opt = std::find_if(table.begin(), table.end(), [&](const Option& t) {
      return a == t.name || (t.alias && a == t.alias);
    });
    if (opt == table.end()) return Fail(error, "unknown option '" + a + "'");
    switch (opt->takes) {
      case Takes::nothing:
        if (!opt->apply(o, "", error)) return false;
        break;
      case Takes::value:
        if (i + 1 >= args.size()) return Fail(error, a + " needs a value");
        if (!opt->apply(o, args[++i], error)) return false;
        break;
      case Takes::files:
        if (!opt->apply(o, "", error)) return false;
        while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
          if (!opt->apply(o, args[++i], error)) return false;
        break;
    }
  }
  return true;
}

}  // namespace app
