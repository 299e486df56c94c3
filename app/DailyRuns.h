#pragma once
// The command line's daily levels: --daily DATE makes and proves that day's level (kept in the
// data folder, or printed with --print), --play daily:DATE makes it first when it is not kept,
// and --check-levels daily:FROM..TO makes and proves a range of days.

#include "app/Options.h"

namespace app {

int RunDaily(const Options& o);
// With --play daily:DATE and no kept level for that day: makes and keeps it. 0 when there is
// nothing to do or it was made; else the exit code (the reason printed).
int EnsureDailyForPlay(const Options& o);
bool IsDailyCheck(const Options& o);
int RunCheckDaily(const Options& o);

}  // namespace app
