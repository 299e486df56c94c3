#pragma once
// Ad simulator: a stand-in mediation service of our own. An interstitial or rewarded video
// is an overlay with a countdown that the presentation layer draws from overlay(); the player
// closes it with Close() once the countdown is over (or skips a rewarded video early, which
// pays nothing). With autoComplete (headless runs) it closes itself when the countdown ends.
// Time comes from Advance(), which the services system calls once a frame with real time.

#include <map>
#include <optional>

#include "game/services/AdService.h"

namespace game {

struct AdSimulatorOptions {
  float interstitialSeconds = 3.0f;
  float rewardedSeconds = 5.0f;
  float rewardedLoadSeconds = 1.0f;  // from initialising / the last video to readiness
  bool autoComplete = false;
};

class AdSimulator : public AdService {
 public:
  explicit AdSimulator(AdSimulatorOptions options = {});

  void Initialize(bool userConsent) override;
  void ShowInterstitial(int sequenceID) override;
  void ShowRewardedVideo(int sequenceID) override;
  BannerHandle CreateBanner() override;
  void ShowBanner(int sequenceID, BannerHandle banner) override;
  void HideBanner(BannerHandle banner) override;
  bool IsRewardedVideoReady() const override { return rewardedReady_; }
  int AddReadyListener(ReadyListener listener) override;
  int AddCompletedListener(CompletedListener listener) override;
  void RemoveListener(int id) override;

  // What the overlay shows now.
  struct Overlay {
    AdKind kind;
    int sequenceID;
    float remaining;  // seconds of countdown left; 0 = may be closed
  };
  const std::optional<Overlay>& overlay() const { return overlay_; }
  bool bannerVisible() const { return bannerShown_ != 0; }
  int bannerSequenceID() const { return bannerSequence_; }

  bool initialized() const { return initialized_; }
  bool consent() const { return consent_; }

  // Closes the overlay: after the countdown it counts as watched; a rewarded video closed
  // early is skipped (reported, not watched). Nothing showing: nothing happens.
  void Close();
  void Advance(float realSeconds);

 private:
  void SetReady(bool ready);
  void Finish(bool watched);

  AdSimulatorOptions options_;
  bool initialized_ = false;
  bool consent_ = false;
  bool rewardedReady_ = false;
  float loadRemaining_ = -1;  // < 0: not loading
  std::optional<Overlay> overlay_;
  BannerHandle nextBanner_ = 1;
  BannerHandle bannerShown_ = 0;
  int bannerSequence_ = 0;
  int nextListener_ = 1;
  std::map<int, ReadyListener> readyListeners_;
  std::map<int, CompletedListener> completedListeners_;
};

}  // namespace game
