#pragma once
// The ad-mediation service as the game sees it: initialise with consent, show interstitials
// and rewarded videos by sequence id, and one banner through an opaque handle. The facade
// GSF_AdsManager is the only caller of the show / banner operations; rewarded offers listen
// for readiness and completion. Back ends live in backends/ (the simulator) and are installed
// by the program at start-up.

#include <functional>
#include <memory>

namespace game {

enum class AdKind { Interstitial, RewardedVideo };

using BannerHandle = int;  // 0 is "no banner"

class AdService {
 public:
  virtual ~AdService() = default;

  virtual void Initialize(bool userConsent) = 0;
  virtual void ShowInterstitial(int sequenceID) = 0;
  virtual void ShowRewardedVideo(int sequenceID) = 0;
  // A handle for a banner of the default size and position.
  virtual BannerHandle CreateBanner() = 0;
  virtual void ShowBanner(int sequenceID, BannerHandle banner) = 0;
  virtual void HideBanner(BannerHandle banner) = 0;

  // Whether a rewarded video can be shown now.
  virtual bool IsRewardedVideoReady() const = 0;

  // Listeners, called on the main thread. Completion carries whether the video was watched
  // to the end (a rewarded video pays only then; interstitials report true when closed).
  using ReadyListener = std::function<void(bool ready)>;
  using CompletedListener = std::function<void(AdKind kind, int sequenceID, bool watched)>;
  // Returns an id for RemoveListener; listeners must be removed before their owner goes.
  virtual int AddReadyListener(ReadyListener listener) = 0;
  virtual int AddCompletedListener(CompletedListener listener) = 0;
  virtual void RemoveListener(int id) = 0;

  // The process-wide service instance, or null when none is present.
  static AdService* Instance();
  // Installs (or with null removes) the service; returns the previous one.
  static std::unique_ptr<AdService> SetInstance(std::unique_ptr<AdService> service);
};

}  // namespace game
