// Builds without a window back end run headless only.

#include "app/Windowed.h"

namespace app {

bool WindowAvailable(std::string& why) {
  why = "this build has no window back end";
  return false;
}

int RunWindowed(GameApp&, const Options&) {
  return 1;
}

}  // namespace app
