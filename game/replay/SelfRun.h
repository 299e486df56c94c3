#pragma once
// Starting this program again as a child, by its own path (no shell, no PATH search), with its
// output dropped and bound to die with the game. Only on Linux desktops; elsewhere nothing
// starts. The record check and the daily maker both run on it.

#include <string>
#include <vector>

namespace game {

bool CanRunSelf();

// Starts the program with `args` (after its own name). The child's process id, or -1 with the
// reason in `error`.
int RunSelf(const std::vector<std::string>& args, std::string& error);

}  // namespace game
