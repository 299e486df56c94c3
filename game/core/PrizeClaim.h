#pragma once
// Paying a daily prize so that a kill at any moment neither loses it nor pays it twice. The
// claim is an ordered two-phase write:
//   1. the preferences, in one atomic write: the calendar's new state and the prize as
//      pending, with the digest the save file held before it was paid;
//   2. the save file: the coins and the vehicle;
//   3. the preferences: the pending prize removed.
// Each load of the profile settles a pending prize: while the save file still holds the digest
// from before, the prize was not paid and is paid now; any other digest means a save after the
// payment, so only the note goes. Settling again changes nothing.
//
// A vehicle whose record the profile does not have yet (the vehicle selection makes them) is
// kept as a pending unlock and applied when the records are made.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class SaveData;

inline constexpr const char* kPendingPrizeKey = "DailyRewardPending";
inline constexpr const char* kPendingUnlocksKey = "DailyRewardVehicles";

struct PendingPrize {
  int day = 0;  // the calendar day (1-based)
  std::string unit = "Coins";
  int reward = 0;
  std::string digestBefore;  // the save file's digest before the payment

  bool operator==(const PendingPrize&) const = default;
};
std::string EncodePendingPrize(const PendingPrize& p);
std::optional<PendingPrize> DecodePendingPrize(std::string_view text);

// The vehicle record a day's prize unlocks (day 3: record 2, day 7: record 7); -1 for none.
int PrizeVehicle(int day);
// "2,7" <-> {2, 7}; what cannot be read is left out.
std::string EncodeVehicleList(const std::vector<int>& vehicles);
std::vector<int> DecodeVehicleList(std::string_view text);

// Adds the prize to the record in memory: the coins (held at the top of int), and the day's
// vehicle when the record has it. False when the vehicle has no record yet.
bool AddPrize(SaveData& save, int day, const std::string& unit, int reward);

// Records a claim and pays its prize in the order above. `stateKey`/`stateValue` are the
// calendar's preference; `pay` adds the prize to the record in memory and saves it (the
// screen's handler, which also shows it). A prize of less than 1 is only recorded.
enum class ClaimWrite {
  Paid,          // recorded, paid and saved
  NotRecorded,   // the preferences could not be written, or the profile cannot be saved
                 // now: nothing paid, the claim stays due
  PaidNotSaved,  // paid in memory; the save failed, so the next start settles it
};
ClaimWrite RecordAndPay(const char* stateKey, const std::string& stateValue, int day,
                        const std::string& unit, int reward, const std::function<void()>& pay);

// After a load of the profile: pays a pending prize the save file does not hold and saves it,
// then removes the note. Returns true when it paid.
bool SettlePendingPrize();

// Once the profile holds a record per vehicle: unlocks the vehicles that prizes gave before
// their records existed. True when a record changed (the caller saves, then calls
// ForgetPendingUnlocks once the save worked).
bool ApplyPendingUnlocks(SaveData& save);
void ForgetPendingUnlocks(const SaveData& save);

}  // namespace game
