#pragma once
// Starting this program again as a child, by its own path (no shell, no PATH search), with its
// output dropped (or kept in a file) and bound to die with the game. On Linux desktops a child
// process; in the browser a second instance of the program in a worker, with memory and folders of
// its own, so the files it needs go to it and those it makes come back (SelfRunFiles). Elsewhere
// nothing starts. The record check and the daily maker both run on it.

#include <optional>
#include <string>
#include <vector>

namespace game {

// The files a child reads and writes. A desktop child shares the game's folders and needs
// none of this; a browser child gets each `in` file before it starts, and each `out` file it
// made comes back, written whole and in this order, before it is seen to end.
struct SelfRunFiles {
  std::vector<std::string> in, out;
  // Where a desktop child's output goes (made afresh); empty drops it. A browser child's
  // output goes to the page's console.
  std::string log;
};

bool CanRunSelf();

// Starts the program with `args` (after its own name). The child's id, or -1 with the reason
// in `error`.
int RunSelf(const std::vector<std::string>& args, std::string& error,
            const SelfRunFiles& files = {});

// Empty while the child runs; then its exit status (0 for success; -1 when it was ended or
// failed to run). Each child's end is reported once. `wait` blocks until it ends, where a run
// can be waited for (not in the browser, whose children end only between frames).
std::optional<int> PollSelf(int child, bool wait);

// Ends a child still running: `atOnce` kills it, else it is asked to stop. Its end is still
// to be polled.
void StopSelf(int child, bool atOnce);

}  // namespace game
