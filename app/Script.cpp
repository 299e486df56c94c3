#include "app/Script.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace app {
namespace {

// Both limits are inclusive. A new verb needs a table entry and a branch in RunScript, which would
// otherwise pass over it silently. The list in the unknown-command message is also kept by hand.
struct Verb {
  const char* name;
  int minArgs, maxArgs;
};

// Every verb with its argument count; an object path or a file path may hold spaces, so
// click, where and screenshot take the rest of the line.
constexpr Verb kVerbs[] = {
    {"wait", 1, 1},           {"frames", 1, 1},     {"click", 1, 1},   {"press", 1, 1},
    {"release", 1, 1},        {"axis", 2, 2},       {"pointer", 3, 3}, {"expect-scene", 1, 1},
    {"dump", 0, 0},           {"where", 1, 1},      {"quit", 0, 0},    {"screenshot", 1, 1},
    {"click-if-shown", 1, 1}, {"click-text", 1, 1}, {"type", 1, 1},    {"wait-record-check", 0, 0},
};

// Accepts a string only as a whole: "1.5" passes, "1.5s" stops at the s, and "1e999" overflows and
// sets errno.
bool ToDouble(const std::string& s, double& v) {
  errno = 0;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return errno == 0 && end && *end == '\0' && !s.empty();
}

// The same rule for whole decimal numbers; "2.5" is refused because strtol stops at the dot.
bool ToInt(const std::string& s, long& v) {
  errno = 0;
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  return errno == 0 && end && *end == '\0' && !s.empty();
}

// The carriage return is stripped because getline splits at the newline only, so a file with
// Windows line ends would otherwise yield "quit\r". For "  dump ", b is 2 and e is 5, giving 4
// characters.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

// Appends to out without clearing it. On failure, out keeps the commands parsed before the bad
// line.
bool ParseScript(const std::string& text, const std::string& fileName,
                 std::vector<ScriptCommand>& out, std::string& error) {
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    // Counted before blank and comment lines are skipped, so numbers match what an editor shows.
    ++lineNo;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    // Without a blank, sp is npos and the substr below takes the whole line as the verb.
    const auto sp = line.find_first_of(" \t");
    ScriptCommand cmd;
    cmd.line = lineNo;
    cmd.verb = line.substr(0, sp);
    const std::string rest = sp == std::string::npos ? "" : Trim(line.substr(sp));
    const Verb* verb = nullptr;
    for (const Verb& v : kVerbs)
      if (cmd.verb == v.name) verb = &v;
    const std::string where = fileName + ":" + std::to_string(lineNo) + ": ";
    if (!verb) {
      error = where + "unknown command '" + cmd.verb +
              "' (known: wait, frames, click, click-text, press, release, type, axis, pointer, "
              "expect-scene, dump, where, screenshot, quit, click-if-shown)";
      return false;
    }
    // These verbs keep the rest of the line as one argument, inner spaces included. An empty rest
    // adds nothing, so the count check below reports 0 arguments.
    if (cmd.verb == "click" || cmd.verb == "click-if-shown" || cmd.verb == "click-text" ||
        cmd.verb == "type" || cmd.verb == "where" || cmd.verb == "screenshot") {
      if (!rest.empty()) cmd.args.push_back(rest);
    } else {
      std::istringstream words(rest);
      for (std::string w; words >> w;) cmd.args.push_back(w);
    }
    // Must come before the value checks, which index args directly.
    if (int(cmd.args.size()) < verb->minArgs || int(cmd.args.size()) > verb->maxArgs) {
      error = where + cmd.verb + " takes " + std::to_string(verb->minArgs) +
              (verb->maxArgs != verb->minArgs ? "-" + std::to_string(verb->maxArgs) : "") +
              " argument(s), got " + std::to_string(cmd.args.size());
      return false;
    }
    // These only receive the test conversions; the command keeps its arguments as text.
    double d;
    long n;
    if (cmd.verb == "wait" && (!ToDouble(cmd.args[0], d) || d < 0)) {
      error = where + "wait needs a number of seconds >= 0, got '" + cmd.args[0] + "'";
      return false;
    }
    // The upper limit keeps the count within int, to which RunScript casts it.
    if (cmd.verb == "frames" && (!ToInt(cmd.args[0], n) || n < 0 || n > 10000000)) {
      error = where + "frames needs a whole number >= 0, got '" + cmd.args[0] + "'";
      return false;
    }
    if (cmd.verb == "axis" && !ToDouble(cmd.args[1], d)) {
      error = where + "axis needs a number, got '" + cmd.args[1] + "'";
      return false;
    }
    // The direction must be exactly one of the two words, because RunScript treats whatever is not
    // "down" as up.
    if (cmd.verb == "pointer") {
      double x, y;
      if ((cmd.args[0] != "down" && cmd.args[0] != "up") || !ToDouble(cmd.args[1], x) ||
          !ToDouble(cmd.args[2], y)) {
        error = where + "pointer needs down|up X Y";
        return false;
      }
    }
    out.push_back(std::move(cmd));
  }
  return true;
}

// Works on the parsed list, so the caller can set up drawing before the game starts.
bool TakesScreenshots(const std::vector<ScriptCommand>& commands) {
  for (const ScriptCommand& c : commands)
    if (c.verb == "screenshot") return true;
  return false;
}

ScriptResult RunScript(const std::vector<ScriptCommand>& commands, const std::string& fileName,
                       ScriptHost& host, const std::function<void(const std::string&)>& print) {
  ScriptResult result;
  for (const ScriptCommand& c : commands) {
    const std::string where = fileName + ":" + std::to_string(c.line) + ": ";
    auto fail = [&](const std::string& why) {
      result.ok = false;
      result.error = where + c.verb + (c.args.empty() ? "" : " " + c.args[0]) + ": " + why;
      return result;
    };
    if (c.verb == "wait") {
      host.RunFor(std::strtod(c.args[0].c_str(), nullptr));
    } else if (c.verb == "wait-record-check") {
      if (const std::string why = host.AwaitRecordCheck(); !why.empty()) return fail(why);
    } else if (c.verb == "frames") {
      host.RunFrames(int(std::strtol(c.args[0].c_str(), nullptr, 10)));
    } else if (c.verb == "click") {
      const std::string why = host.Click(c.args[0]);
      if (!why.empty()) return fail(why);
    } else if (c.verb == "click-if-shown") {
      // For screens that may be skipped (a dialog answered on an earlier run).
      if (const std::string why = host.Click(c.args[0]); !why.empty())
        print("not clicked " + c.args[0] + ": " + why + "\n");
    } else if (c.verb == "click-text") {
      const std::string why = host.ClickText(c.args[0]);
      if (!why.empty()) return fail(why);
    } else if (c.verb == "type") {
      host.Type(c.args[0]);
    } else if (c.verb == "press" || c.verb == "release") {
      host.Key(c.args[0], c.verb == "press");
    } else if (c.verb == "axis") {
      host.Axis(c.args[0], float(std::strtod(c.args[1].c_str(), nullptr)));
    } else if (c.verb == "pointer") {
      host.Pointer(c.args[0] == "down", float(std::strtod(c.args[1].c_str(), nullptr)),
                   float(std::strtod(c.args[2].c_str(), nullptr)));
    } else if (c.verb == "expect-scene") {
      const std::string active = host.ActiveScene();
      if (active != c.args[0]) return fail("the active scene is '" + active + "'");
    } else if (c.verb == "dump") {
      print(host.Dump());
    } else if (c.verb == "where") {
      const std::string at = host.Where(c.args[0]);
      if (at.empty()) return fail("no object at that path");
      print(at + "\n");
    } else if (c.verb == "screenshot") {
      const std::string why = host.Screenshot(c.args[0]);
      if (!why.empty()) return fail(why);
      print("screenshot written to " + c.args[0] + "\n");
    } else if (c.verb == "quit") {
      result.quit = true;
      return result;
    }
    if (host.QuitRequested()) {
      result.quit = true;
      return result;
    }
  }
  return result;
}

}  // namespace app
