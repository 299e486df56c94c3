#include "game/services/GSF_AdsManager.h"

#include <string>

#include "engine/core/Log.h"

namespace game {

BannerHandle GSF_AdsManager::bannerView = 0;

namespace {

// The slot is allocated once and never deleted, so it stays usable during static destruction; a
// service still installed at exit is therefore not destroyed.
std::unique_ptr<AdService>& Slot() {
  static std::unique_ptr<AdService>* slot = new std::unique_ptr<AdService>();
  return *slot;
}

// Without a provider (the desktop's default) every request is dropped; saying so once per
// absence keeps the log readable, where a line per request would fill it.
bool& MissingTold() {
  static bool told = false;
  return told;
}

AdService* Present() {
  AdService* service = AdService::Instance();
  if (!service && !MissingTold()) {
    MissingTold() = true;
    eng::Log::Info(GSF_AdsManager::kServiceMissing);
  }
  return service;
}

std::string Request(std::string_view what, int sequenceID, std::string_view scene) {
  std::string line(what);
  line += " ----------> Sequence ID : ";
  line += std::to_string(sequenceID);
  line += " | Scene : ";
  line += scene;
  return line;
}

}  // namespace

AdService* AdService::Instance() {
  return Slot().get();
}

std::unique_ptr<AdService> AdService::SetInstance(std::unique_ptr<AdService> service) {
  std::unique_ptr<AdService> previous = std::move(Slot());
  Slot() = std::move(service);
  GSF_AdsManager::bannerView = 0;
  MissingTold() = false;
  return previous;
}

void GSF_AdsManager::ShowInterstitial(int sequenceID, std::string_view SceneName) {
  AdService* service = Present();
  if (!service) return;
  eng::Log::Info(Request("Show Ad Called", sequenceID, SceneName));
  service->ShowInterstitial(sequenceID);
}

void GSF_AdsManager::ShowRewardedVideo(int sequenceID, std::string_view SceneName) {
  AdService* service = Present();
  if (!service) return;
  eng::Log::Info(Request("Show Ad Called", sequenceID, SceneName));
  service->ShowRewardedVideo(sequenceID);
}

void GSF_AdsManager::ShowBanner(int sequenceID, std::string_view SceneName) {
  AdService* service = Present();
  if (!service) return;
  eng::Log::Info(Request("Show Banner Called", sequenceID, SceneName));
  // Zero means no banner yet. If creation itself returns zero, the next show tries again.
  if (bannerView == 0) bannerView = service->CreateBanner();
  service->ShowBanner(sequenceID, bannerView);
}

void GSF_AdsManager::HideBanner() {
  AdService* service = Present();
  if (!service) return;
  eng::Log::Info("Hide Banner Called ---------->");
  if (bannerView == 0) return;
  service->HideBanner(bannerView);
  bannerView = 0;
}

}  // namespace game
