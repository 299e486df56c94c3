#pragma once
// The windowed loop, when this build has a window back end.

#include <memory>
#include <string>

#include "app/GameApp.h"
#include "app/Options.h"

namespace app {

// False with the reason when no window can be opened (no display, no back end).
bool WindowAvailable(std::string& why);
// Opens the window, starts the game and runs until it quits; the exit code.
int RunWindowed(GameApp& game, const Options& options);

// Offscreen drawing for a headless run that takes screenshots: the game draws only the
// frames it is asked for, at the --windowed size. Drawing stops when this is destroyed.
class OffscreenVideo {
 public:
  virtual ~OffscreenVideo() = default;
};
// Null with the reason when no offscreen GL context can be made.
std::unique_ptr<OffscreenVideo> OpenOffscreenVideo(GameApp& game, const Options& options,
                                                   std::string& why);

}  // namespace app
