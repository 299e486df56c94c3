#include "engine/platform/sdl/SdlLoop.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <thread>
#include <vector>

#include <SDL.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/mixer/MixerAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/sdl/FingerSlots.h"
#include "engine/platform/sdl/SdlAddress.h"
#include "engine/platform/OpenAddress.h"
#include "engine/render/BitmapIo.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UiPainter.h"
#include "engine/render/debug/ColliderDebugDraw.h"
#include "engine/ui/UISystem.h"

namespace eng {

std::string EngineKeyName(const char* sdl) {
  std::string s(sdl ? sdl : "");
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (s == "left shift" || s == "right shift") return "shift";
  if (s == "left ctrl" || s == "right ctrl") return "ctrl";
  if (s == "keypad enter") return "return";
  return s;
}

namespace {

using WallClock = std::chrono::steady_clock;

double Seconds(WallClock::time_point a, WallClock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Gamepad: stick and triggers drive, shoulders tilt, A confirms, B is back.
struct Pad {
  SDL_GameController* controller = nullptr;
  float leftX = 0, triggerRight = 0, triggerLeft = 0, leftY = 0;

  void Feed(InputSystem& in) const {
    const float dz = 0.18f;
    auto dead = [dz](float v) { return std::abs(v) < dz ? 0.0f : v; };
    in.SetAxis("Horizontal", dead(leftX));
    // Triggers are throttle and brake; the stick's up / down adds to them.
    in.SetAxis("Vertical", std::clamp(triggerRight - triggerLeft - dead(leftY), -1.0f, 1.0f));
  }
};

void OpenPads(std::vector<Pad>& pads) {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    if (SDL_GameController* c = SDL_GameControllerOpen(i)) pads.push_back({c});
  }
}

// Seconds since this process started (Linux /proc), for the cold-start figure.
double ProcessAgeSeconds() {
  FILE* stat = std::fopen("/proc/self/stat", "r");
  FILE* up = std::fopen("/proc/uptime", "r");
  double age = -1;
  if (stat && up) {
    char buf[1024] = {};
    const size_t n = std::fread(buf, 1, sizeof(buf) - 1, stat);
    buf[n] = 0;
    // Field 22 (starttime) comes after the command name, which is in parentheses.
    const char* p = std::strrchr(buf, ')');
    unsigned long long startTicks = 0;
    double uptime = 0;
    if (p && std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                         &startTicks) == 1 && std::fscanf(up, "%lf", &uptime) == 1) {
      age = uptime - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
  }
  if (stat) std::fclose(stat);
  if (up) std::fclose(up);
  return age;
}

}  // namespace

int RunSdlLoop(Engine& engine, const SdlLoopOptions& options) {
  const auto start = WallClock::now();
  std::string error;
  RenderSystem& rs = engine.System<RenderSystem>();
  rs.painter().Preload();
  auto window = SdlWindow::Create(options.window, &error);
  if (!window) {
    std::fprintf(stderr, "skystunt: cannot open a window: %s\n", error.c_str());
    return 1;
  }
  GlRenderer renderer;
  if (!renderer.Init(&SdlWindow::GetProcAddress, window->gles(), &error)) {
    std::fprintf(stderr, "skystunt: renderer: %s\n", error.c_str());
    return 1;
  }
  Log::Info("Renderer: " + renderer.rendererName() + " (" + window->videoDriver() + ")");
  SdlWindow* win = window.get();
  rs.SetRenderer(&renderer, [win](int& w, int& h) { win->DrawableSize(w, h); });
  UISystem& ui = engine.System<UISystem>();
  InstallColliderDebugDraw(engine);
  InputSystem& input = engine.System<InputSystem>();

  if (!options.soundFile.empty()) {
    engine.System<AudioSystem>().SetBackend(std::make_unique<MixerAudioBackend>(options.soundFile));
  }
  SetAddressOpener(OpenAddressWithSdl);

  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  std::vector<Pad> pads;
  OpenPads(pads);
  FingerSlots fingerSlots;
  SDL_StartTextInput();

  if (options.onStart && !options.onStart()) return 1;

  std::vector<double> frameTimes, submitTimes, executeTimes;
  double firstFrameAt = -1;
  long drawnFrames = 0;
  Bitmap lastFrame;
  bool running = true;
  const double capSeconds = options.frameCap > 0 ? 1.0 / options.frameCap : 0.0;
  auto frameStart = WallClock::now();
  while (running && !Application::quitRequested()) {
    const auto t0 = WallClock::now();
    int ww = 0, wh = 0, dw = 0, dh = 0;
    window->WindowSize(ww, wh);
    window->DrawableSize(dw, dh);
    const float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
    ui.SetScreenSize(Vec2(static_cast<float>(dw), static_cast<float>(dh)));
    // Window points (y down) to screen pixels (y up).
    auto toScreen = [&](float x, float y) { return Vec2(x * sx, static_cast<float>(dh) - y * sy); };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          running = false;
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          if (e.key.repeat) break;
          const bool down = e.type == SDL_KEYDOWN;
          if (down && e.key.keysym.sym == SDLK_F11) {
            window->ToggleFullscreen();
            break;
          }
          if (down && e.key.keysym.sym == SDLK_F3) {
            rs.SetDebugDraw(!rs.debugDraw());  // colliders, triggers and wheels
            break;
          }
          // Android's back key arrives as AC_BACK: the engine's back key is "escape".
          const std::string name = e.key.keysym.sym == SDLK_AC_BACK ? "escape" : EngineKeyName(SDL_GetKeyName(e.key.keysym.sym));
          input.SetKey(name, down);
          break;
        }
        case SDL_TEXTINPUT:
          input.FeedText(e.text.text);
          break;
        case SDL_MOUSEMOTION: {
          if (e.motion.which == SDL_TOUCH_MOUSEID) break;
          const Vec2 p = toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
          input.SetPointerPosition(p.x, p.y);
          break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          if (e.button.which == SDL_TOUCH_MOUSEID) break;
          const bool down = e.type == SDL_MOUSEBUTTONDOWN;
          const Vec2 p = toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
          if (e.button.button == SDL_BUTTON_LEFT) input.SetPointer(p.x, p.y, down);
          else if (e.button.button == SDL_BUTTON_RIGHT) input.SetMouseButton(1, down);
          else if (e.button.button == SDL_BUTTON_MIDDLE) input.SetMouseButton(2, down);
          break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
          // Each finger keeps a slot while it is down: the first free one is the primary
          // pointer (slot 0), the others reach the interface as extra touches, so gas and
          // a tilt button can be held at once. Normalised to drawable pixels.
          const Vec2 p(e.tfinger.x * static_cast<float>(dw), (1.0f - e.tfinger.y) * static_cast<float>(dh));
          input.SetTouchCount(SDL_GetNumTouchFingers(e.tfinger.touchId));
          const bool down = e.type != SDL_FINGERUP;
          const int slot = e.type == SDL_FINGERDOWN ? fingerSlots.Down(e.tfinger.fingerId)
                           : e.type == SDL_FINGERUP ? fingerSlots.Up(e.tfinger.fingerId)
                                                    : fingerSlots.Find(e.tfinger.fingerId);
          if (slot < 0) break;
          if (slot == 0) {
            if (e.type == SDL_FINGERMOTION) input.SetPointerPosition(p.x, p.y);
            else input.SetPointer(p.x, p.y, down);
          } else {
            input.SetTouch(slot, p.x, p.y, down);
          }
          break;
        }
        case SDL_CONTROLLERDEVICEADDED:
          if (SDL_IsGameController(e.cdevice.which)) {
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) pads.push_back({c});
          }
          break;
        case SDL_CONTROLLERAXISMOTION:
          for (Pad& p : pads) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p.controller)) != e.caxis.which) continue;
            const float v = static_cast<float>(e.caxis.value) / 32767.0f;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) p.leftX = v;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) p.leftY = v;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) p.triggerRight = v;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) p.triggerLeft = v;
            p.Feed(input);
          }
          break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
          const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
          switch (e.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_A: input.SetKey("return", down); break;
            case SDL_CONTROLLER_BUTTON_B: input.SetKey("escape", down); break;
            case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: input.SetKey("q", down); break;
            case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: input.SetKey("e", down); break;
            case SDL_CONTROLLER_BUTTON_START: input.SetKey("escape", down); break;
            default: break;
          }
          break;
        }
        case SDL_WINDOWEVENT:
          // Uncovered or restored: the last picture may be gone, draw even if nothing changed.
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
            renderer.ForceNextFrame();
          }
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            const bool focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            if (!focused) input.ReleaseAll();
            if (options.onFocus) options.onFocus(focused);
          }
          break;
        default:
          break;
      }
    }
    if (!running) break;
    const double elapsed = Seconds(start, WallClock::now());
    if (options.runSeconds > 0 && elapsed >= options.runSeconds) break;
    if (options.beforeFrame) options.beforeFrame(elapsed);

    const bool lastFrameWanted = !options.screenshotPath.empty() && options.runSeconds > 0 &&
                                 elapsed + 2 * std::max(capSeconds, 1.0 / 60) >= options.runSeconds;
    bool captured = false;
    if (lastFrameWanted) rs.RequestCapture(&lastFrame, &captured);
    engine.Frame();
    // An unchanged frame was not drawn: keep showing the last one.
    if (rs.lastFrameDrawn()) {
      window->Swap();
      ++drawnFrames;
      if (firstFrameAt < 0) firstFrameAt = ProcessAgeSeconds();
    }

    // Timings of drawn frames only: a skipped frame costs next to nothing.
    if (rs.lastFrameDrawn()) {
      frameTimes.push_back(Seconds(t0, WallClock::now()));
      submitTimes.push_back(rs.submitSeconds());
      executeTimes.push_back(rs.executeSeconds());
    }
    // Frame cap: sleep off what vsync did not.
    if (capSeconds > 0) {
      const double spent = Seconds(frameStart, WallClock::now());
      if (spent < capSeconds) std::this_thread::sleep_for(std::chrono::duration<double>(capSeconds - spent));
    }
    frameStart = WallClock::now();
  }

  if (!options.screenshotPath.empty()) {
    if (lastFrame.empty()) {
      // The loop ended early (quit): draw once more to capture.
      bool captured = false;
      rs.RequestCapture(&lastFrame, &captured);
      engine.Frame();
    }
    if (!SavePng(lastFrame, options.screenshotPath, &error)) {
      std::fprintf(stderr, "skystunt: screenshot: %s\n", error.c_str());
    } else {
      std::printf("skystunt: screenshot written to %s\n", options.screenshotPath.c_str());
    }
  }
  if (options.reportTimings && !frameTimes.empty()) {
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    std::printf("skystunt: frames %zu (drawn %ld), median frame %.2f ms, median submit %.3f ms, median GL calls %.3f ms, first frame %.3f s after process start, %s\n",
                frameTimes.size(), drawnFrames, median(frameTimes) * 1e3, median(submitTimes) * 1e3, median(executeTimes) * 1e3, firstFrameAt,
                renderer.rendererName().c_str());
  }
  rs.SetRenderer(nullptr, {});
  engine.System<AudioSystem>().SetBackend(std::make_unique<NullAudioBackend>());
  for (Pad& p : pads) SDL_GameControllerClose(p.controller);
  SDL_StopTextInput();
  return 0;
}

}  // namespace eng
