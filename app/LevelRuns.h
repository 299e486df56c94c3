#pragma once
// The command line's level runs: --play (with --record), --replay, --check-levels and --bot.

#include "app/Options.h"

namespace app {

// True when the options ask for one of these runs.
bool IsLevelRun(const Options& o);
// Runs it; the program's exit code.
int RunLevelRun(const Options& o);

}  // namespace app
