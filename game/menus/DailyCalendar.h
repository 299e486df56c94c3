#pragma once
// The rules of the 7-day daily reward calendar, apart from any widget: days are counted by
// calendar date from an injected clock, one claim per date, a streak that goes on when the
// player comes back the next day and starts again at day 1 after a missed day, and no claim
// at all while the clock reads a date before the last claim (a clock set back). The state is
// one preference value, so it is written in one atomic step.

#include <optional>
#include <string>
#include <string_view>

namespace game {

// Days since 1970-01-01 of a proleptic Gregorian date.
int DayNumber(int year, int month, int day);
// "2026-12-23" -> its day number; nullopt for anything else (also 2026-02-30).
std::optional<int> ParseDate(std::string_view text);
std::string FormatDate(int dayNumber);

// The calendar's clock. Tests and headless runs set the date; otherwise it is the local date
// of the machine.
class DailyClock {
 public:
  static int Today();
  static void Set(std::optional<int> dayNumber);  // nullopt: back to the machine's date
  static bool isSet();
};

struct DailyState {
  int lastClaimDate = -1;  // day number of the last claim; -1 none yet
  int lastClaimedDay = 0;  // calendar day (1..7) of that claim; 0 none yet

  bool operator==(const DailyState&) const = default;
};

enum class DailyVerdict {
  Claimable,     // dueDay may be claimed today
  ClaimedToday,  // today's prize is taken; dueDay is tomorrow's
  ClockBehind,   // today is before the last claim: nothing until the clock passes it
};

struct DailyStatus {
  DailyVerdict verdict = DailyVerdict::Claimable;
  int dueDay = 1;             // the calendar day to highlight (1..days)
  bool streakBroken = false;  // a missed day sent the streak back to day 1
};

DailyStatus Evaluate(const DailyState& state, int today, int days = 7);
// The state after claiming on `today`; requires Evaluate(...).verdict == Claimable.
DailyState Claimed(const DailyState& state, int today, int days = 7);

// The furthest ahead of today a stored last claim may lie and still hold the calendar shut.
inline constexpr int kMaxClaimDaysAhead = 366;

// The preference that keeps the state: "<lastClaimDate>:<lastClaimedDay>".
inline constexpr const char* kDailyStateKey = "DailyRewardState";
std::string EncodeDailyState(const DailyState& state);
// nullopt when the text is not a state this game wrote.
std::optional<DailyState> DecodeDailyState(std::string_view text, int days = 7);

// Read from and written to eng::Prefs::Current(); a damaged value starts a new calendar with a
// warning (the worst it costs the player is a streak).
DailyState LoadDailyState(int days = 7);
void SaveDailyState(const DailyState& state);

}  // namespace game
