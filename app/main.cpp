// skystunt: picks the real or headless back ends and runs the game.

#ifndef __EMSCRIPTEN__
#include <malloc.h>
#endif
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/DailyRuns.h"
#include "app/GameApp.h"
#include "app/GeneratorRuns.h"
#include "app/LevelRuns.h"
#include "app/Options.h"
#include "app/Registration.h"
#include "app/Script.h"
#include "app/Windowed.h"
#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "engine/data/SceneFiles.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "game/core/DailyStore.h"
#include "game/menus/DailyCalendar.h"
#ifdef __EMSCRIPTEN__
#include "app/WebHooks.h"
#include "engine/platform/sdl/SdlWeb.h"
#endif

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

// Reads and parses --script; false with the message printed.
bool LoadScript(const std::string& path, std::vector<app::ScriptCommand>& commands) {
  std::string text;
  if (std::string why = eng::ReadContentFile(path, text); !why.empty()) {
    std::fprintf(stderr, "skystunt: cannot read script '%s': %s\n", path.c_str(), why.c_str());
    return false;
  }
  std::string error;
  if (!app::ParseScript(text, path, commands, error)) {
    std::fprintf(stderr, "skystunt: %s\n", error.c_str());
    return false;
  }
  return true;
}

// --check FILE: every fault of the file, one a line; exit 0 only when there is none.
int RunCheck(const std::string& file) {
  eng::Log::SetEcho(false);
  eng::LayerMask::Load(eng::ContentPath("layers.json"));
  eng::RegisterDataBuiltins();
  app::RegisterAllTypes();
  const std::vector<std::string> faults = eng::data::CheckContentFile(file);
  for (const std::string& f : faults) std::printf("%s\n", f.c_str());
  if (faults.empty())
    std::printf("skystunt: %s: no faults\n", file.c_str());
  else
    std::printf("skystunt: %s: %zu fault%s\n", file.c_str(), faults.size(),
                faults.size() == 1 ? "" : "s");
  return faults.empty() ? 0 : 1;
}

int RunHeadless(app::GameApp& game, const app::Options& o,
                const std::vector<app::ScriptCommand>& commands) {
  if (!o.script.empty()) {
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
              static_cast<long long>(game.engine().framesRun()), game.ActiveScene().c_str());
  return 0;
}

// The headless game: offscreen drawing when pictures are asked for, the first scene, the
// script or the frames, and the last picture.
int RunHeadlessGame(app::GameApp& game, const app::Options& o,
                    const std::vector<app::ScriptCommand>& commands) {
  // A run that cannot draw the pictures asked of it says so before it starts rather
  // than finishing without them.
  std::unique_ptr<app::OffscreenVideo> video;
  if (!o.screenshot.empty() || app::TakesScreenshots(commands)) {
    std::string error;
    video = app::OpenOffscreenVideo(game, o, error);
    if (!video) {
      std::fprintf(stderr,
                   "skystunt: screenshots need offscreen drawing, which is not available: %s\n",
                   error.c_str());
      return 1;
    }
  }
  if (!game.Start()) return 1;
  int rc = RunHeadless(game, o, commands);
  // The last frame, also after a failed script: it shows where the run went wrong.
  if (!o.screenshot.empty()) {
    const std::string why = game.Screenshot(o.screenshot);
    if (why.empty()) {
      std::printf("skystunt: screenshot written to %s\n", o.screenshot.c_str());
    } else {
      std::fprintf(stderr, "skystunt: screenshot: %s\n", why.c_str());
      if (rc == 0) rc = 1;
    }
  }
  return rc;
}

}  // namespace

// The headless demo: the bot finds a run of island level 1, then that run is played again and
// its last frame written as a picture (--screenshot, else skystunt-demo.png in the temporary
// folder). Nothing touches a profile: both runs use throw-away folders.
static int RunDemo(const app::Options& given) {
  const auto scratch = eng::MakeScratchFolder("demo");
  if (!scratch) {
    std::fprintf(stderr, "skystunt: the demo has no scratch folder\n");
    return 1;
  }
  struct Remove {
    std::filesystem::path dir;
    ~Remove() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } remove{*scratch};
  const std::string picture = !given.screenshot.empty()
                                  ? given.screenshot
                                  : (eng::TemporaryFolder() / "skystunt-demo.png").string();
  std::printf("skystunt: headless demo: the bot drives island level 1 (data folder %s)\n",
              scratch->string().c_str());
  app::Options bot = given;
  bot.bot = "island:1";
  bot.record = (*scratch / "demo.replay").string();
  bot.dataDir = (*scratch / "data").string();
  bot.screenshot.clear();
  if (const int rc = app::RunLevelRun(bot); rc != 0) return rc;
  app::Options show = given;
  show.replay = bot.record;
  show.dataDir = (*scratch / "show").string();
  show.screenshot = picture;
  const int rc = app::RunLevelRun(show);
  if (rc != 0) return rc;
  if (!std::filesystem::exists(picture)) {
    std::fprintf(stderr, "skystunt: headless demo: the run played, but no picture was drawn\n");
    return 1;
  }
  std::printf("skystunt: headless demo done: the run's last frame is %s\n", picture.c_str());
  return 0;
}

int main(int argc, char** argv) {
  // The renderer's and the loaders' threads would each get a malloc arena of their own,
  // whose freed pages stay resident: megabytes for nothing in a program this size.
#ifndef __EMSCRIPTEN__
  mallopt(M_ARENA_MAX, 2);
#endif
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
  if (!o.date.empty() && !game::ParseDate(o.date)) {
    std::fprintf(stderr,
                 "skystunt: --date %s is not a calendar date; give one as YYYY-MM-DD, such as "
                 "2026-05-01\n",
                 o.date.c_str());
    return 2;
  }
  LocateContent(argv[0]);
  // The day's levels live in the player's data folder, whatever scratch folders runs use.
  game::SetDailyFolder(eng::DataFolder::Resolve(o.dataDir) / "daily");
#ifdef __EMSCRIPTEN__
  eng::WebChoosePlatform();
#endif
  eng::Application::QuitOnSignals();
  if (o.check.empty()) app::CleanLeftovers(o);
  if (!o.check.empty()) return RunCheck(o.check);
  if (app::IsGeneratorRun(o)) return app::RunGeneratorRun(o);
  if (app::IsLevelRun(o)) return app::RunLevelRun(o);

  if (!o.headless && !app::WindowAvailable(error) && o.screenshot.empty()) {
    // A screenshot run without a display still draws, offscreen; anything else plays
    // the headless demo.
    std::printf("skystunt: %s; running headless\n", error.c_str());
    o.headless = true;
  }

  // With nothing to do and no window: the demo. The bot drives island level 1 on a throw-away
  // folder, and its run is played again and drawn offscreen into a screenshot.
  if (o.headless && o.script.empty() && !o.frames && o.scene.empty()) return RunDemo(o);
  std::string demoDir;

  // The demo's throw-away data folder goes however the run ends.
  struct RemoveDemoDir {
    std::string dir;
    ~RemoveDemoDir() {
      std::error_code ec;
      if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
  } removeDemoDir{demoDir};

#ifdef __EMSCRIPTEN__
  if (!o.headless) {
    // The browser drives the frames after main returns: the game lives as long as the page.
    auto* page = new app::GameApp(o);
    app::SetWebGame(page);
    return app::RunWindowed(*page, o);
  }
#endif

  std::vector<app::ScriptCommand> commands;
  if (o.headless && !o.script.empty() && !LoadScript(o.script, commands)) return 2;

  app::GameApp game(o);
  if (!o.headless) return app::RunWindowed(game, o);
  return RunHeadlessGame(game, o, commands);
}
