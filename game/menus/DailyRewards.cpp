#include "game/menus/DailyRewards.h"

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/GameManager.h"
#include "game/core/PrizeClaim.h"
#include "game/core/SaveData.h"
#include "game/menus/MenuWidgets.h"

namespace game {

void DailyPrize::Reflect(eng::data::Visitor& v) {
  v.Field("unit", unit);
  v.Field("reward", reward);
  v.Field("sprite", sprite);
}

void GSF_DailyReward::Reflect(eng::data::Visitor& v) {
  v.Field("panelReward", panelReward);
  v.Field("textReward", textReward);
  v.Field("imageReward", imageReward);
  v.Field("totalCoins", totalCoins);
}

// The profile must be in SaveData before a claim adds coins to it; the shared Initialized flag
// skips the load when it has already been done.
void GSF_DailyReward::Awake() {
  GameManager& gm = GameManager::Instance();
  if (!gm.Initialized) {
    gm.Initialized = true;
    GSF_SaveLoad::LoadProgress();
  }
}

void GSF_DailyReward::OnClaimPrize(int day, const DailyPrize& prize) {
  Show(panelReward, true);
  if (eng::Image* i = imageReward.get()) i->sprite = prize.sprite;
  if (prize.reward < 1) {
    SetText(textReward, "You got " + prize.unit + "!");
    return;
  }
  SaveData& save = SaveData::Instance();
  if (!AddPrize(save, day, prize.unit, prize.reward))
    // The profile holds a record per vehicle once the vehicle selection has opened; until then
    // the unlock waits in the preferences (the claim put it there) and is applied then.
    eng::Log::Info("Daily reward day " + std::to_string(day) + ": vehicle " +
                   std::to_string(PrizeVehicle(day) + 1) +
                   " is unlocked when the vehicle selection first opens");
  if (prize.unit == "Coins") SetText(totalCoins, std::to_string(save.Coins));
  const std::string amount = std::to_string(prize.reward);
  if (day == 3 || day == 7)
    SetText(textReward, "YOU GOT A VEHICLE ALONG WITH " + amount + " COINS");
  else
    SetText(textReward, "YOU GOT " + amount + " COINS");
  GSF_SaveLoad::SaveProgress();
}

void DailyRewards::Reflect(eng::data::Visitor& v) {
  v.Field("prizes", prizes);
  v.Field("dayCells", dayCells);
  v.Field("claimButton", claimButton);
  v.Field("statusText", statusText);
  v.Field("badge", badge);
  v.Field("handler", handler);
  v.Field("cellColor", cellColor);
  v.Field("todayColor", todayColor);
  v.Field("claimedColor", claimedColor);
}

void DailyRewards::Start() {
  if (!handler) handler = gameObject().GetComponent<GSF_DailyReward>();
  Refresh();
}

void DailyRewards::OnEnable() {
  Refresh();  // the date may have changed while the panel was closed
}

DailyStatus DailyRewards::status() const {
  return Evaluate(LoadDailyState(days()), DailyClock::Today(), days());
}

void DailyRewards::Refresh() {
  const DailyState state = LoadDailyState(days());
  const DailyStatus s = Evaluate(state, DailyClock::Today(), days());
  const bool claimable = s.verdict == DailyVerdict::Claimable;
  // Days of the running streak are marked as taken: before the due day while a claim waits,
  // up to the last claim otherwise (all seven after the last day of a week).
  const int claimedUpTo = claimable ? (s.streakBroken ? 0 : s.dueDay - 1) : state.lastClaimedDay;
  for (int i = 0; i < days(); ++i) {
    eng::GameObject* cell = ChildAt(dayCells.get(), i);
    if (!cell) break;
    const int day = i + 1;
    const DailyPrize& prize = i < int(prizes.size()) ? prizes[i] : DailyPrize{};
    if (eng::Text* t = ChildText(cell, 0)) t->text = "DAY " + std::to_string(day);
    if (eng::Image* img = ChildImage(cell, 1); img && !prize.sprite.empty())
      img->sprite = prize.sprite;
    if (eng::Text* t = ChildText(cell, 2))
      t->text = prize.unit == "Coins" ? std::to_string(prize.reward) : prize.unit;
    const bool taken = day <= claimedUpTo;
    const bool today = day == s.dueDay && claimable;
    Show(ChildAt(cell, 3), taken);
    if (auto* img = cell->GetComponent<eng::Image>())
      img->color = today ? todayColor : taken ? claimedColor : cellColor;
  }
  // Claimed or not due: the button goes, so the status line alone says when to come back.
  if (auto* b = claimButton.get()) {
    b->interactable = claimable;
    b->gameObject().SetActive(claimable);
  }
  Show(badge, claimable);
  std::string text;
  switch (s.verdict) {
    case DailyVerdict::Claimable:
      text = s.streakBroken ? "A day was missed: the calendar starts again at day 1"
                            : "Day " + std::to_string(s.dueDay) + " is ready to claim!";
      break;
    case DailyVerdict::ClaimedToday:
      text = "Come back tomorrow for day " + std::to_string(s.dueDay);
      break;
    case DailyVerdict::ClockBehind:
      text = "Your last claim was on " + FormatDate(state.lastClaimDate) + ": come back after it";
      break;
  }
  SetText(statusText, text);
}

void DailyRewards::Claim() {
  const DailyState state = LoadDailyState(days());
  const int today = DailyClock::Today();
  const DailyStatus s = Evaluate(state, today, days());
  if (s.verdict != DailyVerdict::Claimable) {
    Refresh();
    return;
  }
  const DailyPrize prize = s.dueDay - 1 < int(prizes.size()) ? prizes[s.dueDay - 1] : DailyPrize{};
  GSF_DailyReward* h = handler.get();
  if (!h) {
    eng::Log::Warning("Daily reward calendar " + gameObject().path() +
                      " has no GSF_DailyReward to pay day " + std::to_string(s.dueDay));
    return;
  }
  // One write holds the claim and the prize as pending (see PrizeClaim.h): a kill after it is
  // settled at the next start, and a claim whose write failed pays nothing and stays due.
  const ClaimWrite done =
      RecordAndPay(kDailyStateKey, EncodeDailyState(Claimed(state, today, days())), s.dueDay,
                   prize.unit, prize.reward, [&] { h->OnClaimPrize(s.dueDay, prize); });
  Refresh();
  if (done == ClaimWrite::NotRecorded) {
    SetText(statusText, "The claim could not be saved, so nothing was paid: try again later");
    eng::Log::Error("Daily reward: the claim of day " + std::to_string(s.dueDay) +
                    " could not be written to " + eng::Prefs::Current().file().string() +
                    "; nothing was paid");
  } else if (done == ClaimWrite::PaidNotSaved) {
    // Paid in memory: the next save that works keeps it, and if none does, the next start
    // pays it from the note.
    SetText(statusText, "The prize could not be saved yet (" + GSF_SaveLoad::SaveProblem() +
                            "); it is kept and not paid twice");
  }
}

}  // namespace game
