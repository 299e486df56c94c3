#include "game/services/WatchCard.h"

#include "engine/core/Log.h"

namespace game {

WatchCard& WatchCard::Instance() {
  static WatchCard* card = new WatchCard();
  return *card;
}

bool WatchCard::Open(std::function<std::string()> pay) {
  if (phase_ != Phase::Hidden) return false;
  phase_ = Phase::Counting;
  remaining_ = options_.seconds;
  paid_.clear();
  pay_ = std::move(pay);
  eng::Log::Info("Reward card opened");
  if (remaining_ <= 0) Advance(0);
  return true;
}

void WatchCard::ShowPaid(std::string what) {
  if (what.empty()) return;
  eng::Log::Info("Reward paid: " + what);
  if (options_.autoClose) {
    phase_ = Phase::Hidden;
    return;
  }
  phase_ = Phase::Paid;
  remaining_ = 0;
  paid_ = std::move(what);
}

void WatchCard::Close() {
  if (phase_ == Phase::Counting) eng::Log::Info("Reward card closed early; nothing paid");
  phase_ = Phase::Hidden;
  pay_ = nullptr;
}

void WatchCard::Advance(float realSeconds) {
  if (phase_ != Phase::Counting) return;
  remaining_ -= realSeconds;
  if (remaining_ > 0) return;
  remaining_ = 0;
  // The callback may open or close cards itself: take it out first.
  std::function<std::string()> pay = std::move(pay_);
  pay_ = nullptr;
  phase_ = Phase::Hidden;
  const std::string what = pay ? pay() : std::string();
  if (what.empty()) {
    eng::Log::Info("Reward card finished; nothing to pay here");
    return;
  }
  ShowPaid(what);
}

void WatchCard::Reset() {
  options_ = {};
  phase_ = Phase::Hidden;
  remaining_ = 0;
  paid_.clear();
  pay_ = nullptr;
}

}  // namespace game
