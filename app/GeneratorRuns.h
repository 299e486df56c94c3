#pragma once
// The command line's generated levels: --generate MODE:NN writes a composed level file.

#include "app/Options.h"

namespace app {

bool IsGeneratorRun(const Options& o);
// Runs it; the program's exit code.
int RunGeneratorRun(const Options& o);

}  // namespace app
