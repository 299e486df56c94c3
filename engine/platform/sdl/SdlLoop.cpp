/*
 * Runs the game in a window: sets up video, audio, input and rumble, then repeats a pass of
 * polling events, advancing the engine, swapping and pacing until something asks to stop. Input
 * and host actions are handled before the engine's frame, so they take effect in the same pass.
 * Set-up objects are locals that undo themselves in reverse order, on early returns as well. After
 * the loop it may write a screenshot and print timings, and the result becomes the exit code.
 */
#include "engine/platform/sdl/SdlLoop.h"

#include <chrono>
#include <cstdio>

#include <SDL.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/mixer/MixerAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/OpenAddress.h"
#include "engine/platform/sdl/SdlAddress.h"
#include "engine/platform/sdl/FrameTiming.h"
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

double Seconds(WallClock::time_point a, WallClock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The mixer back end while the loop runs; silence again when it ends, however it ends.
class MixerScope {
 public:
  // An empty sound file leaves the pointer null, which also tells the destructor not to replace a
  // back end this scope never installed.
  MixerScope(AudioSystem& audio, const std::string& soundFile) : audio_(soundFile.empty() ? nullptr : &audio) {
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

}  // namespace

int RunSdlLoop(Engine& engine, const SdlLoopOptions& options) {
  // Taken before the window opens, so set-up and onStart count towards runSeconds and the time
  // passed to beforeFrame.
  const auto start = WallClock::now();
  RenderSystem& rs = engine.System<RenderSystem>();
  rs.painter().Preload();
  std::string error;
  const std::unique_ptr<SdlVideo> video = SdlVideo::Open(rs, options.window, &error);
  if (!video) {
    std::fprintf(stderr, "skystunt: %s\n", error.c_str());
    return 1;
  }
  InstallColliderDebugDraw(engine);
  UISystem& ui = engine.System<UISystem>();
  InputSystem& input = engine.System<InputSystem>();
  const MixerScope audio(engine.System<AudioSystem>(), options.soundFile);
  SetAddressOpener(OpenAddressWithSdl);
  // Declared after the video, so the pads are closed and text input stops while the window still
  // exists.
  SdlInputFeed feed(input, LoadBindings(input, options.bindingsFile, options.playerBindingsFile));
  const RumbleScope rumble(feed);
  // Runs once everything above is in place; returning false ends the program with code 1 before
  // any frame.
  if (options.onStart && !options.onStart()) return 1;

  FramePacer pacer(options.frameCap);
  FrameTimings timings;
  long frames = 0;
  while (!Application::quitRequested()) {
    const auto t0 = WallClock::now();
    int dw = 0, dh = 0;
    video->window().DrawableSize(dw, dh);
    // Repeated every pass so that the interface follows a resize or a switch to full screen.
    ui.SetScreenSize(Vec2(static_cast<float>(dw), static_cast<float>(dh)));
    const InputFeedResult events = feed.Poll(video->window());
    if (events.quit) break;
    for (const std::string& action : events.actions) RunAction(action, *video, rs);
    // Must come before the engine's frame, which could otherwise find nothing changed and leave
    // the uncovered window unpainted.
    if (events.redraw) video->renderer().ForceNextFrame();  // the last picture may be gone
    if (events.focus >= 0) {
      Application::SetFocus(events.focus == 1);
      if (options.onFocus) options.onFocus(events.focus == 1);
    }

    const double elapsed = Seconds(start, WallClock::now());
    // Checked before the frame, so the pass that reaches the limit neither runs nor counts a
    // frame.
    if (options.runSeconds > 0 && elapsed >= options.runSeconds) break;
    if (options.beforeFrame) options.beforeFrame(elapsed);
    engine.Frame();
    ++frames;
    // An unchanged frame was not drawn: keep showing the last one, and leave it out of
    // the timings (a skipped frame costs next to nothing).
    if (rs.lastFrameDrawn()) {
      video->window().Swap();
      // Measured before the pacer sleeps, so the figure includes the swap but not the cap's idle
      // time.
      timings.Drawn(Seconds(t0, WallClock::now()), rs.submitSeconds(), rs.executeSeconds());
    }
    pacer.Wait();
  }

  int rc = 0;
  if (!options.screenshotPath.empty()) {
    // The state the loop ended on, drawn once more: no clock moves for it.
    if (WriteScreenshot(rs, options.screenshotPath, &error)) {
      std::printf("skystunt: screenshot written to %s\n", options.screenshotPath.c_str());
    } else {
      std::fprintf(stderr, "skystunt: screenshot: %s\n", error.c_str());
      // A failed screenshot sets the exit code but does not stop the timings from being printed.
      rc = 1;
    }
  }
  if (options.reportTimings) {
    const std::string report = timings.Report(frames, video->renderer().rendererName());
    if (!report.empty()) std::printf("skystunt: %s\n", report.c_str());
  }
  return rc;
}

}  // namespace eng
