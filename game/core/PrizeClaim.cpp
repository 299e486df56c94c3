#include "game/core/PrizeClaim.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/SaveData.h"

namespace game {
namespace {

bool ParseInt(std::string_view s, int& out) {
  if (s.empty()) return false;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// "<day>:<reward>:<digest>:<unit>": the unit last, so that it may hold any character.
std::string EncodePendingPrize(const PendingPrize& p) {
  return std::to_string(p.day) + ":" + std::to_string(p.reward) + ":" + p.digestBefore + ":" +
         p.unit;
}

std::optional<PendingPrize> DecodePendingPrize(std::string_view text) {
  PendingPrize p;
  const auto a = text.find(':');
  const auto b = a == std::string_view::npos ? a : text.find(':', a + 1);
  const auto c = b == std::string_view::npos ? b : text.find(':', b + 1);
  if (c == std::string_view::npos) return std::nullopt;
  if (!ParseInt(text.substr(0, a), p.day) || !ParseInt(text.substr(a + 1, b - a - 1), p.reward))
    return std::nullopt;
  p.digestBefore = std::string(text.substr(b + 1, c - b - 1));
  p.unit = std::string(text.substr(c + 1));
  if (p.day < 1 || p.day > 366 || p.reward < 1) return std::nullopt;
  return p;
}

int PrizeVehicle(int day) {
  return day == 3 ? 2 : day == 7 ? 7 : -1;
}

std::string EncodeVehicleList(const std::vector<int>& vehicles) {
  std::string out;
  for (int v : vehicles) out += (out.empty() ? "" : ",") + std::to_string(v);
  return out;
}

std::vector<int> DecodeVehicleList(std::string_view text) {
  std::vector<int> out;
  while (!text.empty()) {
    const auto comma = text.find(',');
    int v = -1;
    if (ParseInt(text.substr(0, comma), v) && v >= 0 && v < 1000) out.push_back(v);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

bool AddPrize(SaveData& save, int day, const std::string& unit, int reward) {
  if (reward < 1) return true;
  if (unit == "Coins") save.Coins = SaturatingAdd(save.Coins, reward);
  const int vehicle = PrizeVehicle(day);
  if (vehicle < 0) return true;
  if (vehicle >= int(save.Players.size())) return false;
  save.Players[std::size_t(vehicle)].isLocked = false;
  return true;
}

ClaimWrite RecordAndPay(const char* stateKey, const std::string& stateValue, int day,
                        const std::string& unit, int reward, const std::function<void()>& pay) {
  eng::Prefs& prefs = eng::Prefs::Current();
  const bool pays = reward >= 1;
  // A profile that cannot be saved now (a full disk, a file that cannot be read) would hold
  // the prize only in memory, with no digest to settle it by: the claim waits instead.
  if (pays && !GSF_SaveLoad::SaveProblem().empty()) return ClaimWrite::NotRecorded;
  const PendingPrize pending{day, unit, reward, GSF_SaveLoad::StoredDigest()};
  std::vector<int> later = DecodeVehicleList(prefs.GetString(kPendingUnlocksKey));
  const int vehicle = pays ? PrizeVehicle(day) : -1;
  if (vehicle >= int(SaveData::Instance().Players.size())) later.push_back(vehicle);
  using Value = std::optional<eng::Prefs::Value>;
  if (!prefs.Update(
          {{stateKey, stateValue},
           {kPendingPrizeKey, pays ? Value(EncodePendingPrize(pending)) : Value()},
           {kPendingUnlocksKey, later.empty() ? Value() : Value(EncodeVehicleList(later))}}))
    return ClaimWrite::NotRecorded;
  if (pay) pay();
  if (!pays) return ClaimWrite::Paid;
  if (!GSF_SaveLoad::SaveProblem().empty()) return ClaimWrite::PaidNotSaved;
  // A kill before this line is settled at the next start (the digest has changed).
  prefs.Update({{kPendingPrizeKey, std::nullopt}});
  return ClaimWrite::Paid;
}

bool SettlePendingPrize() {
  eng::Prefs& prefs = eng::Prefs::Current();
  if (!prefs.HasKey(kPendingPrizeKey)) return false;
  const std::string text = prefs.GetString(kPendingPrizeKey);
  const std::optional<PendingPrize> p = DecodePendingPrize(text);
  if (!p) {
    eng::Log::Warning(std::string("Daily reward: preference ") + kPendingPrizeKey + " holds '" +
                      text + "', which is not a prize; it is dropped");
    prefs.Update({{kPendingPrizeKey, std::nullopt}});
    return false;
  }
  SaveData& save = SaveData::Instance();
  // Another digest: the save file was written after the payment, which it therefore holds.
  if (save.hashOfSaveData != p->digestBefore) {
    prefs.Update({{kPendingPrizeKey, std::nullopt}});
    return false;
  }
  if (!AddPrize(save, p->day, p->unit, p->reward)) {
    // The vehicle selection has not made the records yet: it unlocks the vehicle then.
    std::vector<int> later = DecodeVehicleList(prefs.GetString(kPendingUnlocksKey));
    later.push_back(PrizeVehicle(p->day));
    if (!prefs.Update({{kPendingUnlocksKey, EncodeVehicleList(later)}})) return false;
  }
  GSF_SaveLoad::SaveProgress();
  if (!GSF_SaveLoad::SaveProblem().empty()) return false;  // paid in memory; settled next start
  prefs.Update({{kPendingPrizeKey, std::nullopt}});
  eng::Log::Info("Daily reward: the prize of day " + std::to_string(p->day) +
                 ", claimed when the game stopped, is paid now");
  return true;
}

bool ApplyPendingUnlocks(SaveData& save) {
  eng::Prefs& prefs = eng::Prefs::Current();
  if (!prefs.HasKey(kPendingUnlocksKey)) return false;
  bool changed = false;
  for (int v : DecodeVehicleList(prefs.GetString(kPendingUnlocksKey)))
    if (v < int(save.Players.size()) && save.Players[std::size_t(v)].isLocked) {
      save.Players[std::size_t(v)].isLocked = false;
      changed = true;
    }
  return changed;
}

void ForgetPendingUnlocks(const SaveData& save) {
  eng::Prefs& prefs = eng::Prefs::Current();
  if (!prefs.HasKey(kPendingUnlocksKey)) return;
  // Those still without a record stay for later.
  std::vector<int> still;
  for (int v : DecodeVehicleList(prefs.GetString(kPendingUnlocksKey)))
    if (v >= int(save.Players.size())) still.push_back(v);
  if (still.empty())
    prefs.Update({{kPendingUnlocksKey, std::nullopt}});
  else
    prefs.Update({{kPendingUnlocksKey, EncodeVehicleList(still)}});
}

}  // namespace game
