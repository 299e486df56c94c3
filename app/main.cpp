// skystunt: picks the real or headless back ends and runs the game.

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GameApp.h"
#include "app/Options.h"
#include "app/Script.h"
#include "app/Windowed.h"
#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace {

// Finds content/ next to the source tree the binary was built from, unless told.
void LocateContent(const char* argv0) {
  if (const char* env = std::getenv("SKYSTUNT_CONTENT_DIR"); env && *env) return;
  std::string exe = argv0;
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) exe.assign(buf, std::size_t(n));
  for (std::string dir = exe; !dir.empty();) {
    const auto slash = dir.find_last_of('/');
    if (slash == std::string::npos) break;
    dir.resize(slash);
    std::ifstream probe(dir + "/content/layers.json");
    if (probe) {
      eng::SetContentRoot(dir + "/content");
      return;
    }
  }
}

int RunHeadless(app::GameApp& game, const app::Options& o) {
  if (!o.script.empty()) {
    std::string text;
    if (std::string why = eng::ReadContentFile(o.script, text); !why.empty()) {
      std::fprintf(stderr, "skystunt: cannot read script '%s': %s\n", o.script.c_str(),
                   why.c_str());
      return 2;
    }
    std::vector<app::ScriptCommand> commands;
    std::string error;
    if (!app::ParseScript(text, o.script, commands, error)) {
      std::fprintf(stderr, "skystunt: %s\n", error.c_str());
      return 2;
    }
    const app::ScriptResult r = app::RunScript(commands, o.script, game, [](const std::string& s) {
      std::fputs(s.c_str(), stdout);
      std::fflush(stdout);
    });
    if (!r.ok) {
      std::fprintf(stderr, "skystunt: %s\n", r.error.c_str());
      return 1;
    }
    if (r.quit || !o.frames) return 0;
  }
  // --frames N, or a short demo run of ten seconds of game time.
  if (o.frames)
    game.RunFrames(int(*o.frames));
  else
    game.RunFor(10.0);
  std::printf("skystunt: ran %lld frames headless; active scene '%s'\n",
              static_cast<long long>(game.engine().time().frameCount), game.ActiveScene().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  app::Options o;
  std::string error;
  if (!app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), o, error)) {
    std::fprintf(stderr, "skystunt: %s\n%s", error.c_str(), app::UsageText().c_str());
    return 2;
  }
  if (o.help) {
    std::fputs(app::UsageText().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("skystunt %s\n", SKYSTUNT_VERSION);
    return 0;
  }
  LocateContent(argv[0]);
  eng::Application::QuitOnSignals();

  if (!o.headless && !app::WindowAvailable(error) && o.screenshot.empty()) {
    // A screenshot run without a display still draws, offscreen; anything else plays
    // the headless demo.
    std::printf("skystunt: %s; running headless\n", error.c_str());
    o.headless = true;
  }

  // With nothing to do and no window, play the demo script on a throw-away data folder.
  std::string demoDir;
  if (o.headless && o.script.empty() && !o.frames && o.scene.empty()) {
    o.script = eng::ContentPath("demo/headless.script");
    char tmpl[] = "/tmp/skystunt-demo-XXXXXX";
    if (o.dataDir.empty() && ::mkdtemp(tmpl)) o.dataDir = demoDir = tmpl;
    std::printf("skystunt: headless demo (%s) on data folder %s\n", o.script.c_str(),
                o.dataDir.c_str());
  }

  app::GameApp game(o);
  if (!o.headless) return app::RunWindowed(game, o);
  if (!game.Start()) return 1;
  const int rc = RunHeadless(game, o);
  if (!demoDir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(demoDir, ec);
  }
  return rc;
}
