/*
 * Plays the part of an ad network with two countdowns, one for loading a rewarded video and one
 * for the overlay on screen. Advance moves both, and Finish is the single place where an overlay
 * ends, whether through Close or autoComplete. Nothing can be shown before Initialize, and one
 * overlay blocks the next until it is finished.
 */
#include "game/services/backends/AdSimulator.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace game {

AdSimulator::AdSimulator(AdSimulatorOptions options) : options_(options) {}

void AdSimulator::Initialize(bool userConsent) {
  consent_ = userConsent;
  // A repeated call still updates the consent but does not restart the load.
  if (initialized_) return;
  initialized_ = true;
  loadRemaining_ = options_.rewardedLoadSeconds;
  eng::Log::Info(std::string("Ad simulator initialised, consent ") +
                 (userConsent ? "granted" : "refused"));
}

void AdSimulator::ShowInterstitial(int sequenceID) {
  if (!initialized_ || overlay_) return;  // like a network with no fill: nothing happens
  overlay_ = Overlay{AdKind::Interstitial, sequenceID, options_.interstitialSeconds};
}

void AdSimulator::ShowRewardedVideo(int sequenceID) {
  if (!initialized_ || overlay_ || !rewardedReady_) return;
  SetReady(false);
  overlay_ = Overlay{AdKind::RewardedVideo, sequenceID, options_.rewardedSeconds};
}

BannerHandle AdSimulator::CreateBanner() {
  return nextBanner_++;
}

void AdSimulator::ShowBanner(int sequenceID, BannerHandle banner) {
  if (!initialized_ || banner == 0) return;
  bannerShown_ = banner;
  bannerSequence_ = sequenceID;
}

void AdSimulator::HideBanner(BannerHandle banner) {
  if (banner == bannerShown_) bannerShown_ = 0;
}

int AdSimulator::AddReadyListener(ReadyListener listener) {
  // Both listener maps draw ids from one counter, so an id belongs to one listener and
  // RemoveListener can erase it from both maps.
  readyListeners_[nextListener_] = std::move(listener);
  return nextListener_++;
}

int AdSimulator::AddCompletedListener(CompletedListener listener) {
  completedListeners_[nextListener_] = std::move(listener);
  return nextListener_++;
}

void AdSimulator::RemoveListener(int id) {
  readyListeners_.erase(id);
  completedListeners_.erase(id);
}

void AdSimulator::Close() {
  if (!overlay_) return;
  // An interstitial counts as watched even when it is closed early.
  Finish(overlay_->remaining <= 0 || overlay_->kind == AdKind::Interstitial);
}

void AdSimulator::Advance(float realSeconds) {
  // Zero still counts as loading. With a load of 1 s and steps of 0.5 s the value goes 0.5, 0,
  // -0.5; the third step sets it to -1 and reports readiness.
  if (loadRemaining_ >= 0) {
    loadRemaining_ -= realSeconds;
    if (loadRemaining_ < 0) {
      loadRemaining_ = -1;
      SetReady(true);
    }
  }
  if (overlay_ && overlay_->remaining > 0) {
    overlay_->remaining -= realSeconds;
    if (overlay_->remaining <= 0) {
      overlay_->remaining = 0;
      if (options_.autoComplete) Finish(true);
    }
  }
}

void AdSimulator::SetReady(bool ready) {
  if (rewardedReady_ == ready) return;
  rewardedReady_ = ready;
  // Copy: a listener may add or remove listeners.
  std::vector<ReadyListener> calls;
  for (auto& [id, l] : readyListeners_) calls.push_back(l);
  for (auto& l : calls) l(ready);
}

void AdSimulator::Finish(bool watched) {
  const Overlay done = *overlay_;
  // The overlay is cleared before the listeners run, so a listener can already show the next ad.
  overlay_.reset();
  if (done.kind == AdKind::RewardedVideo) loadRemaining_ = options_.rewardedLoadSeconds;
  eng::Log::Info(std::string("Ad simulator: ") +
                 (done.kind == AdKind::Interstitial ? "interstitial" : "rewarded video") +
                 " closed (sequence " + std::to_string(done.sequenceID) + ", " +
                 (watched ? "watched" : "skipped") + ")");
  std::vector<CompletedListener> calls;
  for (auto& [id, l] : completedListeners_) calls.push_back(l);
  for (auto& l : calls) l(done.kind, done.sequenceID, watched);
}

}  // namespace game
