// The scene-side halves of analytics and push messaging (behaviours on a scene object).

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/services/AnalyticsService.h"
#include "game/services/LogEvents.h"

namespace game {

void AnalyticsBridge::Awake() {
  AnalyticsService* service = AnalyticsService::Instance();
  if (!service) {
    eng::Log::Warning("Analytics service not present; events are dropped");
    return;
  }
  // The continuation does not touch this behaviour, so it is safe if the object goes first.
  service->CheckAndFixDependenciesAsync([](DependencyStatus status) {
    AnalyticsService* s = AnalyticsService::Instance();
    if (status != DependencyStatus::Available) {
      const std::string hint = s ? s->DependencyHint(status) : std::string();
      eng::Log::Error("Could not resolve all analytics dependencies: " +
                      std::string(DependencyStatusName(status)) +
                      (hint.empty() ? "" : " (" + hint + ")"));
    }
    if (s) s->SetAnalyticsCollectionEnabled(true);
  });
}

eng::Ref<PushNotifications> PushNotifications::kept;

void PushNotifications::Awake() {
  // Messages may arrive in any scene: the services object is kept for the process, and a
  // second one (the first scene loaded again) gives way to it.
  if (kept && kept.get() != this) {
    eng::Destroy(gameObject());
    return;
  }
  kept = this;
  eng::DontDestroyOnLoad(gameObject());
}

void PushNotifications::Start() {
  PushService* service = PushService::Instance();
  if (!service) {
    eng::Log::Warning("Push messaging service not present");
    return;
  }
  tokenSubscription_ = service->SubscribeTokenReceived(
      [](const std::string&) { eng::Log::Info("Received Registration Token: "); });
  messageSubscription_ = service->SubscribeMessageReceived([](const PushMessage& message) {
    eng::Log::Info("Received a new message from: " + message.from);
  });
}

void PushNotifications::OnDestroy() {
  if (kept.get() == this) kept.Reset();
  PushService* service = PushService::Instance();
  if (!service) return;
  if (tokenSubscription_) service->Unsubscribe(tokenSubscription_);
  if (messageSubscription_) service->Unsubscribe(messageSubscription_);
  tokenSubscription_ = messageSubscription_ = 0;
}

}  // namespace game
