#pragma once
// SDL's events into the engine's input model: keyboard and game controllers through the
// bindings table, mouse and touch in drawable pixels (y up), typed text, window focus.
// What the input model does not own (quit, host actions, redraws, focus) comes back to the
// loop. Controllers and text entry are opened here and closed when the feed goes.

#include <memory>
#include <string>
#include <vector>

#include "engine/input/Bindings.h"

namespace eng {

class InputSystem;
class SdlWindow;

// SDL's key, button and axis names, and the input model's axes.
BindingNames SdlBindingNames(const InputSystem& input);

// The game's table (contentFile) with the player's (playerFile, if present) over it. A
// faulty player file is ignored whole, with every fault logged; a faulty game table too,
// and the keys then keep their own names.
Bindings LoadBindings(const InputSystem& input, const std::string& contentFile,
                      const std::string& playerFile);

// What the loop does with one key or button going down or up under these bindings: the
// engine key it gives, or the action it asks for.
BindingTarget KeyTarget(const Bindings& bindings, const char* sdlKeyName);

struct InputFeedResult {
  bool quit = false;
  bool redraw = false;               // the window was uncovered: draw even if unchanged
  std::vector<std::string> actions;  // host actions pressed, in order
  int focus = -1;                    // 0 lost, 1 regained, -1 unchanged
};

class SdlInputFeed {
 public:
  SdlInputFeed(InputSystem& input, Bindings bindings);
  ~SdlInputFeed();
  SdlInputFeed(const SdlInputFeed&) = delete;
  SdlInputFeed& operator=(const SdlInputFeed&) = delete;

  // Drains SDL's event queue; the window maps its points to drawable pixels.
  InputFeedResult Poll(const SdlWindow& window);

  // Every open pad that can rumble does, at strength 0..1.
  void Rumble(float strength, int milliseconds);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// SDL key names to the engine's when no binding says otherwise: lower case ("Left" -> "left").
std::string EngineKeyName(const char* sdlKeyName);

}  // namespace eng
