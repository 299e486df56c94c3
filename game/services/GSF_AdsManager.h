#pragma once
// Advertising facade: screens request interstitials, rewarded videos and the banner with a
// sequence id (handed to the service unchanged) and a scene label (for the log only). It logs,
// checks that the service is present and forwards; it never waits for or reports an outcome.
// With no service (the desktop build has no ad network) interstitials and banners are simply
// not available: requests are dropped, and the log says so once.

#include <string_view>

#include "game/services/AdService.h"

namespace game {

class GSF_AdsManager {
 public:
  static void ShowInterstitial(int sequenceID, std::string_view SceneName);
  static void ShowRewardedVideo(int sequenceID, std::string_view SceneName);
  static void ShowBanner(int sequenceID, std::string_view SceneName);
  static void HideBanner();

  // The current banner handle (0 when none); exposed for tests and the overlay.
  static BannerHandle bannerHandle() { return bannerView; }

  static constexpr std::string_view kServiceMissing =
      "No ad provider: interstitials and banners are not available; requests are dropped";

 private:
  friend class AdService;  // a new service starts without a banner
  static BannerHandle bannerView;
};

}  // namespace game
