#pragma once
// The command line's generated levels: --generate MODE:NN writes a composed level file,
// --daily DATE makes and proves a day's level (DailyRuns.h).

#include "app/Options.h"

namespace app {

bool IsGeneratorRun(const Options& o);
// Runs it; the program's exit code.
int RunGeneratorRun(const Options& o);

}  // namespace app
