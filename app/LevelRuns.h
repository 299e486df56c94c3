#pragma once
// The command line's level runs: --play (with --record), --replay, --check-levels and --bot.

#include <string>

#include "app/Options.h"
#include "game/replay/Bot.h"
#include "game/replay/LevelSession.h"

namespace app {

// True when the options ask for one of these runs.
bool IsLevelRun(const Options& o);
// Runs it; the program's exit code.
int RunLevelRun(const Options& o);

// A fresh headless game on `target` for each of the bot's tries, on scratch data folders
// under `scratch` (which the caller removes).
game::BotWorld ScratchBotWorld(const Options& o, const game::PlayTarget& target,
                               const std::string& scratch);
// Plays `replay` on `levelFile` (empty: the level it names) in a fresh game on the scratch data
// folder `scratch`, which is removed after: true when the run ends exactly as stored.
bool ReplayRepeats(const Options& o, const game::Replay& replay, const std::string& levelFile,
                   const std::string& scratch, std::string& error);

}  // namespace app
