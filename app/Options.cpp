#include "app/Options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace app {
namespace {

bool ToLong(const std::string& s, long& v) {
  errno = 0;
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  return errno == 0 && !s.empty() && end && *end == '\0';
}

}  // namespace

std::string UsageText() {
  return "Usage: skystunt [options]\n"
         "  --headless          no window and no sound; a manual clock of 0.02 s per frame\n"
         "  --scene NAME        start in scene NAME (content/scenes/NAME.scene.json)\n"
         "  --frames N          stop after N frames\n"
         "  --data-dir DIR      keep the save file and preferences in DIR\n"
         "  --seed N            seed the random source\n"
         "  --script FILE       drive the game with a script (implies --headless)\n"
         "  --windowed WxH      window size (default 1280x720)\n"
         "  --fullscreen        start in full screen\n"
         "  --screenshot PATH   write the last drawn frame as PNG when the run ends\n"
         "                      (headless runs draw it offscreen)\n"
         "  --debug-draw        outline colliders and triggers (F3 toggles while playing)\n"
         "  --date YYYY-MM-DD   the calendar date the daily rewards and the daily challenge count\n"
         "                      (headless: 2026-01-01)\n"
         "  --check FILE        report every fault of a scene or prefab file, then exit\n"
         "  --play MODE:LEVEL   start that level directly (island:1, fixture:1, daily:2027-01-02)\n"
         "  --vehicle N         the vehicle to drive with --play or --bot (default 1)\n"
         "  --paint N           the vehicle's paint with --play (default 1)\n"
         "  --record FILE       with --play: write the run's input replay to FILE; with\n"
         "                      --replay: write the same run again with this build's end\n"
         "                      state, once it ends with the stored outcome\n"
         "  --replay FILE       play an input replay headless; exit 0 only when it ends as stored\n"
         "  --ghost on|off      show the ghost car of your best run (or the par run) in levels;\n"
         "                      kept in the data folder's prefs.json (default on); the settings\n"
         "                      window's GHOST CAR row switches the same preference\n"
         "  --ads none|simulate no ad provider (default: no interstitials or banners; rewarded\n"
         "                      offers are a short card you choose) or the ad simulator's\n"
         "                      stand-in interstitials, banners and videos\n"
         "  --poses FILE        with --replay: also write where the vehicle was each frame\n"
         "                      (the ghost car's track) to FILE\n"
         "  --check-levels [FILE...]  check every level file (or those named) and replay\n"
         "                      the replay stored beside each one; daily:FROM..TO makes and\n"
         "                      proves those days' daily levels\n"
         "  --bot MODE:LEVEL    let the bot finish the level headless (MODE:LEVEL or a level\n"
         "                      file); writes its replay beside the level file (or --record FILE)\n"
         "  --generate MODE:NN  write the generated level file of that mode and number to\n"
         "                      standard output; --seed N picks the seed (default 1),\n"
         "                      --par SECONDS sets its countdown from the bot's time,\n"
         "                      --no-countdown leaves the clock out\n"
         "  --daily YYYY-MM-DD  make that day's daily level and prove it with the bot, kept in\n"
         "                      the data folder's daily/; with --print the level file goes to\n"
         "                      standard output instead, and --record FILE writes the bot's run\n"
         "  --help              show this text\n"
         "  --version           show the version\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    long n = 0;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--debug-draw") {
      o.debugDraw = true;
    } else if (a == "--scene") {
      if (!value(o.scene)) return false;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
      o.headless = true;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (a == "--date") {
      if (!value(o.date)) return false;
      const bool shape = o.date.size() == 10 && o.date[4] == '-' && o.date[7] == '-' &&
                         std::all_of(o.date.begin(), o.date.end(),
                                     [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
      if (!shape) {
        error = "--date needs a date such as 2026-12-23, got '" + o.date + "'";
        return false;
      }
    } else if (a == "--play") {
      if (!value(o.play)) return false;
    } else if (a == "--bot") {
      if (!value(o.bot)) return false;
      o.headless = true;
    } else if (a == "--record") {
      if (!value(o.record)) return false;
    } else if (a == "--ghost") {
      if (!value(v)) return false;
      if (v != "on" && v != "off") {
        error = "--ghost needs on or off, got '" + v + "'";
        return false;
      }
      o.ghost = v == "on";
    } else if (a == "--ads") {
      if (!value(v)) return false;
      if (v != "none" && v != "simulate") {
        error = "--ads needs none or simulate, got '" + v + "'";
        return false;
      }
      o.simulateAds = v == "simulate";
    } else if (a == "--poses") {
      if (!value(o.poses)) return false;
    } else if (a == "--replay") {
      if (!value(o.replay)) return false;
      o.headless = true;
    } else if (a == "--check-levels") {
      o.checkLevels = true;
      o.headless = true;
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.checkFiles.push_back(args[++i]);
    } else if (a == "--generate") {
      if (!value(o.generate)) return false;
    } else if (a == "--par") {
      if (!value(o.par)) return false;
    } else if (a == "--no-countdown") {
      o.noCountdown = true;
    } else if (a == "--daily") {
      if (!value(o.daily)) return false;
      o.headless = true;
    } else if (a == "--print") {
      o.print = true;
    } else if (a == "--vehicle" || a == "--paint") {
      if (!value(v)) return false;
      if (!ToLong(v, n) || n < 1 || n > 99) {
        error = a + " needs a number from 1 to 99, got '" + v + "'";
        return false;
      }
      (a == "--vehicle" ? o.vehicle : o.paint) = int(n);
    } else if (a == "--check") {
      if (!value(o.check)) return false;
    } else if (a == "--frames") {
      if (!value(v)) return false;
      if (!ToLong(v, n) || n < 0) {
        error = "--frames needs a whole number >= 0, got '" + v + "'";
        return false;
      }
      o.frames = n;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      if (!ToLong(v, n) || n < 0 || n > 0xffffffffL) {
        error = "--seed needs a whole number from 0 to 4294967295, got '" + v + "'";
        return false;
      }
      o.seed = std::uint32_t(n);
    } else if (a == "--windowed") {
      if (!value(v)) return false;
      const auto x = v.find('x');
      long w = 0, h = 0;
      if (x == std::string::npos || !ToLong(v.substr(0, x), w) || !ToLong(v.substr(x + 1), h) ||
          w < 160 || h < 120 || w > 16384 || h > 16384) {
        error = "--windowed needs WIDTHxHEIGHT such as 1280x720, got '" + v + "'";
        return false;
      }
      o.width = int(w);
      o.height = int(h);
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  return true;
}

}  // namespace app
