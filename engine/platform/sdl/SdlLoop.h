#pragma once
// The windowed frame loop on SDL: window and GL renderer, the mixer audio back end, SDL
// events fed into the engine's input model (keyboard, mouse, touch, game controller,
// text entry), F11 fullscreen, F3 debug drawing of colliders, focus changes, vsync plus
// a frame cap, and a screenshot of the last drawn frame. The engine itself (clock,
// scene) is the caller's.

#include <functional>
#include <string>

#include "engine/platform/sdl/SdlWindow.h"

namespace eng {

class Engine;

struct SdlLoopOptions {
  WindowOptions window;
  // Frames per second at most; idle menus need no more (0: no cap beyond vsync).
  int frameCap = 60;
  // Stop after this many seconds of real time (0: until quit).
  double runSeconds = 0.0;
  // Written as PNG from the last drawn frame before the loop returns.
  std::string screenshotPath;
  // Sound parameters; empty leaves the engine's audio back end as it is.
  std::string soundFile;
  // Called once the window and renderer are up, before the first frame (load the scene).
  std::function<bool()> onStart;
  // Called before every frame with the seconds since the loop began (scripted input).
  std::function<void(double seconds)> beforeFrame;
  // Window focus lost (false) or regained (true).
  std::function<void(bool focused)> onFocus;
  // Prints timing figures (frame, submit, start-up) to standard output at the end.
  bool reportTimings = false;
};

// Returns the process exit code: 0, or 1 when no window or renderer could be made.
int RunSdlLoop(Engine& engine, const SdlLoopOptions& options);

// SDL key names to the engine's ("Left" -> "left", "Return" -> "return", "A" -> "a").
std::string EngineKeyName(const char* sdlKeyName);

}  // namespace eng
