#pragma once
// The daily level's recipe: a calendar day (days since 1970-01-01) and a try number give the
// generator's recipe. The theme follows the weekday and the difficulty a weekly rhythm, gentle
// on Monday and hardest at the weekend; the seed is a pure function of the day and the try, so
// every player on the same date is offered the same level (the first try the bot proves).

#include <string>

#include "game/track/LevelGenerator.h"

namespace game {

constexpr int kDailyTries = 256;       // seeds a day may try before it has no level
constexpr int kDailySeedStride = 256;  // seeds set aside for each day

// 0 Monday .. 6 Sunday.
int Weekday(int dayNumber);
const char* WeekdayName(int weekday);  // "Monday"

// `attempt` 0 .. kDailyTries - 1. The level carries no lesson text.
LevelRecipe DailyLevelRecipe(int dayNumber, int attempt);

}  // namespace game
