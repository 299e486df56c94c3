#include "engine/platform/sdl/SdlLoop.h"

#include <chrono>
#include <cstdio>
#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/platform/sdl/SdlWeb.h"
#endif

#include <SDL.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/mixer/MixerAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/OpenAddress.h"
#include "engine/platform/sdl/FrameTiming.h"
#include "engine/platform/sdl/SdlAddress.h"
#include "engine/platform/sdl/SdlInput.h"
#include "engine/platform/sdl/SdlVideo.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/UiPainter.h"
#include "engine/render/debug/ColliderDebugDraw.h"
#include "engine/ui/UISystem.h"

namespace eng {
namespace {

// The rumble handler is a plain function: it reaches the pads through the live feed.
SdlInputFeed* gRumbleFeed = nullptr;

// Ties the global handler to the feed's lifetime. It must be declared after the feed, so that it
// is destroyed first and no rumble reaches a feed that is gone.
struct RumbleScope {
  explicit RumbleScope(SdlInputFeed& feed) {
    gRumbleFeed = &feed;
    Application::SetRumbleHandler([](float strength, int ms) {
      if (gRumbleFeed) gRumbleFeed->Rumble(strength, ms);
    });
  }
  ~RumbleScope() {
    Application::SetRumbleHandler(nullptr);
    gRumbleFeed = nullptr;
  }
  RumbleScope(const RumbleScope&) = delete;
  RumbleScope& operator=(const RumbleScope&) = delete;
};

using WallClock = std::chrono::steady_clock;

double Seconds(WallClock::time_point a, WallClock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The mixer back end while the loop runs; silence again when it ends, however it ends.
class MixerScope {
 public:
  MixerScope(AudioSystem& audio, const std::string& soundFile)
      : audio_(soundFile.empty() ? nullptr : &audio) {
    if (audio_) audio_->SetBackend(std::make_unique<MixerAudioBackend>(soundFile));
  }
  ~MixerScope() {
    if (audio_) audio_->SetBackend(std::make_unique<NullAudioBackend>());
  }
  MixerScope(const MixerScope&) = delete;
  MixerScope& operator=(const MixerScope&) = delete;

 private:
  AudioSystem* audio_;
};

// Names other than these two do nothing.
void RunAction(const std::string& action, SdlVideo& video, RenderSystem& rs) {
  if (action == "fullscreen") video.window().ToggleFullscreen();
  if (action == "debug-draw") rs.SetDebugDraw(!rs.debugDraw());  // colliders, triggers and wheels
}

// One run of the loop: everything it keeps lives here, so that the browser's frame
// callback can drive it after the caller has returned.
class LoopRun {
 public:
  LoopRun(Engine& engine, const SdlLoopOptions& options)
      : engine_(engine),
        options_(options),
        renderSystem_(engine.System<RenderSystem>()),
        ui_(engine.System<UISystem>()),
        pacer_(options.frameCap) {}

  // False with the message printed when no window or renderer could be made or the start failed.
  bool Open() {
    start_ = WallClock::now();
    renderSystem_.painter().Preload();
    std::string error;
    video_ = SdlVideo::Open(renderSystem_, options_.window, &error);
    if (!video_) {
      std::fprintf(stderr, "skystunt: %s\n", error.c_str());
      return false;
    }
    InstallColliderDebugDraw(engine_);
    InputSystem& input = engine_.System<InputSystem>();
    audio_ = std::make_unique<MixerScope>(engine_.System<AudioSystem>(), options_.soundFile);
    SetAddressOpener(OpenAddressWithSdl);
    feed_ = std::make_unique<SdlInputFeed>(
        input, LoadBindings(input, options_.bindingsFile, options_.playerBindingsFile));
    rumble_ = std::make_unique<RumbleScope>(*feed_);
    return !options_.onStart || options_.onStart();
  }

  // One frame; false once the loop should end.
  bool Frame() {
    if (Application::quitRequested()) return false;
#ifdef __EMSCRIPTEN__
    WebBeforeFrame();
#endif
    const auto t0 = WallClock::now();
    int dw = 0, dh = 0;
    video_->window().DrawableSize(dw, dh);
    ui_.SetScreenSize(Vec2(static_cast<float>(dw), static_cast<float>(dh)));
    const InputFeedResult events = feed_->Poll(video_->window());
    if (events.quit) return false;
    for (const std::string& action : events.actions) RunAction(action, *video_, renderSystem_);
    if (events.redraw) video_->renderer().ForceNextFrame();  // the last picture may be gone
    if (events.focus >= 0) {
      Application::SetFocus(events.focus == 1);
      if (options_.onFocus) options_.onFocus(events.focus == 1);
    }

    const double elapsed = Seconds(start_, WallClock::now());
    if (options_.runSeconds > 0 && elapsed >= options_.runSeconds) return false;
    if (options_.beforeFrame) options_.beforeFrame(elapsed);
    engine_.Frame();
    ++frames_;
    // An unchanged frame was not drawn: keep showing the last one, and leave it out of
    // the timings (a skipped frame costs next to nothing).
    if (renderSystem_.lastFrameDrawn()) {
      video_->window().Swap();
      timings_.Drawn(Seconds(t0, WallClock::now()), renderSystem_.submitSeconds(),
                     renderSystem_.executeSeconds());
    }
    return true;
  }

  void Pace() {
    pacer_.Wait();
  }

  // The screenshot and the timings; the exit code.
  int Finish() {
    int rc = 0;
    std::string error;
    if (!options_.screenshotPath.empty()) {
      // The state the loop ended on, drawn once more: no clock moves for it.
      if (WriteScreenshot(renderSystem_, options_.screenshotPath, &error)) {
        std::printf("skystunt: screenshot written to %s\n", options_.screenshotPath.c_str());
      } else {
        std::fprintf(stderr, "skystunt: screenshot: %s\n", error.c_str());
        rc = 1;
      }
    }
    if (options_.reportTimings) {
      const std::string report = timings_.Report(frames_, video_->renderer().rendererName());
      if (!report.empty()) std::printf("skystunt: %s\n", report.c_str());
    }
    return rc;
  }

 private:
  Engine& engine_;
  const SdlLoopOptions options_;
  RenderSystem& renderSystem_;
  UISystem& ui_;
  WallClock::time_point start_;
  std::unique_ptr<SdlVideo> video_;
  std::unique_ptr<MixerScope> audio_;
  std::unique_ptr<SdlInputFeed> feed_;
  std::unique_ptr<RumbleScope> rumble_;
  FramePacer pacer_;
  FrameTimings timings_;
  long frames_ = 0;
};

}  // namespace

#ifdef __EMSCRIPTEN__
// The browser owns the loop: its frame callback runs one frame at the display's rate, and
// the page must never block. The run lives as long as the page.
int RunSdlLoop(Engine& engine, const SdlLoopOptions& options) {
  auto* run = new LoopRun(engine, options);
  if (!run->Open()) return 1;
  emscripten_set_main_loop_arg(
      [](void* arg) {
        auto* r = static_cast<LoopRun*>(arg);
        if (r->Frame()) return;
        emscripten_cancel_main_loop();
        r->Finish();
        WebLoopEnded();
      },
      run, 0, 0);
  return 0;
}
#else
int RunSdlLoop(Engine& engine, const SdlLoopOptions& options) {
  LoopRun run(engine, options);
  if (!run.Open()) return 1;
  while (run.Frame()) run.Pace();
  return run.Finish();
}
#endif

}  // namespace eng
