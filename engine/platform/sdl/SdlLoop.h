#pragma once
// The windowed frame loop on SDL. Each job has its own piece: the window, context and
// renderer (SdlVideo), events into input through the bindings table (SdlInput), frame
// pacing and timing (FrameTiming), the screenshot (render/Screenshot). The loop wires
// them together with the mixer audio back end and the host actions (full screen,
// collider outlines). The engine itself (clock, scene) is the caller's.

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
  // The game's bindings table, and the player's file over it (may be missing).
  std::string bindingsFile;
  std::string playerBindingsFile;
  // Called once the window and renderer are up, before the first frame (load the scene).
  std::function<bool()> onStart;
  // Called before every frame with the seconds since the loop began (scripted input).
  std::function<void(double seconds)> beforeFrame;
  // Window focus lost (false) or regained (true).
  std::function<void(bool focused)> onFocus;
  // Prints timing figures (frame, submit, start-up) to standard output at the end.
  bool reportTimings = false;
};

// Returns the process exit code: 0, or 1 when no window or renderer could be made, the
// start failed or the screenshot could not be written.
int RunSdlLoop(Engine& engine, const SdlLoopOptions& options);

}  // namespace eng
