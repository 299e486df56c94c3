#include "game/menus/DailyCalendar.h"

#include <charconv>
#include <ctime>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"

namespace game {

namespace {
std::optional<int> g_clock;

bool ParseInt(std::string_view s, int& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}
}  // namespace

int DayNumber(int y, int m, int d) {
  // Days from civil: eras of 400 years starting in March.
  y -= m <= 2;
  // Integer division rounds toward zero, so years below 0 are shifted first to get the floor: year
  // -1 belongs to era -1, not 0.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Counting from March puts the leap day at the end of the year. 1970-01-01 becomes year 1969,
  // doy 306, doe 135080, era 4, and 4 * 146097 + 135080 - 719468 gives 0.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::string FormatDate(int z) {
  z += 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = z - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int y = yoe + era * 400;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

std::optional<int> ParseDate(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  int y, m, d;
  if (!ParseInt(t.substr(0, 4), y) || !ParseInt(t.substr(5, 2), m) || !ParseInt(t.substr(8, 2), d))
    return std::nullopt;
  // The month is checked first because DaysInMonth uses it as an array index.
  if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return std::nullopt;
  return DayNumber(y, m, d);
}

int DailyClock::Today() {
  if (g_clock) return *g_clock;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

void DailyClock::Set(std::optional<int> dayNumber) {
  g_clock = dayNumber;
}

bool DailyClock::isSet() {
  return g_clock.has_value();
}

DailyStatus Evaluate(const DailyState& s, int today, int days) {
  DailyStatus out;
  if (s.lastClaimDate < 0 || s.lastClaimedDay < 1) return out;  // first claim: day 1
  // With 7 days, 3 leads to 3 % 7 + 1 = 4 and 7 leads to 7 % 7 + 1 = 1; days must not be 0.
  const int next = s.lastClaimedDay % days + 1;                 // after the last day, a new week
  if (today < s.lastClaimDate) {
    out.verdict = DailyVerdict::ClockBehind;
    out.dueDay = next;
  } else if (today == s.lastClaimDate) {
    out.verdict = DailyVerdict::ClaimedToday;
    out.dueDay = next;
  } else if (today == s.lastClaimDate + 1) {
    out.dueDay = next;
  } else {
    out.dueDay = 1;
    out.streakBroken = true;
  }
  return out;
}

DailyState Claimed(const DailyState& state, int today, int days) {
  return DailyState{today, Evaluate(state, today, days).dueDay};
}

std::string EncodeDailyState(const DailyState& s) {
  return std::to_string(s.lastClaimDate) + ":" + std::to_string(s.lastClaimedDay);
}

std::optional<DailyState> DecodeDailyState(std::string_view text, int days) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  DailyState s;
  if (!ParseInt(text.substr(0, colon), s.lastClaimDate) ||
      !ParseInt(text.substr(colon + 1), s.lastClaimedDay))
    return std::nullopt;
  // A day past the present calendar length is refused too, so a state saved with more prizes than
  // there are now counts as damaged.
  if (s.lastClaimDate < 0 || s.lastClaimedDay < 1 || s.lastClaimedDay > days) return std::nullopt;
  return s;
}

DailyState LoadDailyState(int days) {
  eng::Prefs& prefs = eng::Prefs::Current();
  if (!prefs.HasKey(kDailyStateKey)) return {};
  const std::string text = prefs.GetString(kDailyStateKey);
  if (auto s = DecodeDailyState(text, days)) {
    // A clock set back keeps the calendar shut until it passes the last claim, but no claim
    // this game made lies more than a year ahead of today: such a state would lock it for
    // ever (9999-12-31), so it starts again instead.
    if (s->lastClaimDate <= DailyClock::Today() + kMaxClaimDaysAhead) return *s;
    eng::Log::Warning(std::string("Daily reward: the last claim is dated ") +
                      FormatDate(s->lastClaimDate) +
                      ", more than a year after today; the calendar starts again at day 1");
    return {};
  }
  eng::Log::Warning(std::string("Daily reward: preference ") + kDailyStateKey + " holds '" + text +
                    "', which is not a calendar state; the calendar starts again at day 1");
  return {};
}

void SaveDailyState(const DailyState& state) {
  eng::Prefs::Current().SetString(kDailyStateKey, EncodeDailyState(state));
}

}  // namespace game
