#pragma once
// The windowed loop, when this build has a window back end.

#include <string>

#include "app/GameApp.h"
#include "app/Options.h"

namespace app {

// False with the reason when no window can be opened (no display, no back end).
bool WindowAvailable(std::string& why);
// Opens the window, starts the game and runs until it quits; the exit code.
int RunWindowed(GameApp& game, const Options& options);

}  // namespace app
