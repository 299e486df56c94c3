#include "game/track/DailyRecipe.h"

namespace game {
namespace {

struct DayPlan {
  const char* mode;
  int number;  // how far into the mode's sections and rewards
};

// Monday to Sunday: the week climbs through the three ordinary themes twice, the second time
// harder, and ends in the impossible mode.
constexpr DayPlan kWeek[7] = {
    {"island", 4}, {"desert", 3},   {"mountain", 5},   {"island", 8},
    {"desert", 7}, {"mountain", 7}, {"impossible", 2},
};

}  // namespace

int Weekday(int dayNumber) {
  // 1970-01-01 was a Thursday.
  const int w = (dayNumber + 3) % 7;
  return w < 0 ? w + 7 : w;
}

const char* WeekdayName(int weekday) {
  static const char* names[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                "Friday", "Saturday", "Sunday"};
  return weekday >= 0 && weekday < 7 ? names[weekday] : "";
}

LevelRecipe DailyLevelRecipe(int dayNumber, int attempt) {
  const DayPlan& plan = kWeek[Weekday(dayNumber)];
  LevelRecipe r;
  r.mode = plan.mode;
  r.number = plan.number;
  r.seed = std::uint32_t(dayNumber) * std::uint32_t(kDailySeedStride) + std::uint32_t(attempt);
  r.instruction = false;
  // A day's level is proved by the bot while the player waits: it goes without the lift and
  // gate the shipped levels wait on, so a proof takes seconds, not minutes.
  r.waits = false;
  return r;
}

bool ComposeDailyLevel(int dayNumber, int attempt, LevelDoc& out, std::string& error) {
  if (!ComposeLevel(DailyLevelRecipe(dayNumber, attempt), out, error)) return false;
  // Most held-key finishes on a day's level come after a death or more: holding gas through
  // a section and respawning past it. A day's level asks for a cleaner run than a shipped one.
  LevelDoc* level = out.Find("level");
  const LevelDoc* chances = level ? level->Find("survivalChances") : nullptr;
  if (chances && chances->Number() > kDailyChances) level->Set("survivalChances", kDailyChances);
  return true;
}

}  // namespace game
