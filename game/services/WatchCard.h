#pragma once
// The rewarded offer where no ad network is present (the desktop): a short card the player
// chose to watch. It counts down on real time, then pays through the caller's callback and
// says "Reward paid" with what was paid until the player closes it; closing it during the
// countdown pays nothing. A reward paid by an ad provider's video is told through the same
// card (ShowPaid). Time comes from Advance(), which the services system calls once a frame.

#include <functional>
#include <string>

namespace game {

class WatchCard {
 public:
  enum class Phase { Hidden, Counting, Paid };

  struct Options {
    float seconds = 3.0f;    // the countdown before the reward is paid
    bool autoClose = false;  // headless runs: the paid card closes itself
  };

  static WatchCard& Instance();
  void Configure(const Options& options) { options_ = options; }

  // Opens the card; `pay` runs when the countdown ends and returns what it paid ("+1000
  // coins"; empty: nothing was paid). False when a card is already open.
  bool Open(std::function<std::string()> pay);
  // Tells the player a reward was paid (a provider's video finished).
  void ShowPaid(std::string what);
  // The close press: cancels during the countdown (nothing paid), else dismisses.
  void Close();
  void Advance(float realSeconds);
  // Forgets everything (a new process state in tests).
  void Reset();

  Phase phase() const { return phase_; }
  float remaining() const { return remaining_; }
  const std::string& paidText() const { return paid_; }

  static constexpr const char* kPaidTitle = "Reward paid";

 private:
  Options options_;
  Phase phase_ = Phase::Hidden;
  float remaining_ = 0;
  std::string paid_;
  std::function<std::string()> pay_;
};

}  // namespace game
