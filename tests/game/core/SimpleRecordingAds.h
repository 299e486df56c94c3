#pragma once
// An ad service that keeps the consent of each initialisation and the sequence of each
// interstitial asked for, and otherwise shows nothing.

#include <vector>

#include "game/services/AdService.h"

namespace gametest {

class SimpleRecordingAds : public game::AdService {
 public:
  std::vector<bool> inits;
  std::vector<int> interstitials;

  void Initialize(bool consent) override { inits.push_back(consent); }
  void ShowInterstitial(int id) override { interstitials.push_back(id); }
  void ShowRewardedVideo(int) override {}
  game::BannerHandle CreateBanner() override { return 1; }
  void ShowBanner(int, game::BannerHandle) override {}
  void HideBanner(game::BannerHandle) override {}
  bool IsRewardedVideoReady() const override { return false; }
  int AddReadyListener(ReadyListener) override { return 0; }
  int AddCompletedListener(CompletedListener) override { return 0; }
  void RemoveListener(int) override {}
};

}  // namespace gametest
