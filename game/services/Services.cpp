#include "game/services/Services.h"

#include <memory>

#include "engine/core/Time.h"
#include "game/services/AnalyticsService.h"
#include "game/services/backends/AnalyticsSink.h"
#include "game/services/backends/PushStub.h"

namespace game {

void InstallServices(eng::Engine& engine, const ServiceOptions& options) {
  if (options.simulateAds)
    AdService::SetInstance(std::make_unique<AdSimulator>(options.ads));
  else
    AdService::SetInstance(nullptr);
  WatchCard::Instance().Reset();
  WatchCard::Instance().Configure({.autoClose = options.headless});
  AnalyticsService::SetInstance(
      std::make_unique<AnalyticsSink>(options.dataFolder / AnalyticsSink::kFileName));
  PushService::SetInstance(std::make_unique<PushStub>());
  AttachServicesSystem(engine);
}

void ShutdownServices() {
  if (AnalyticsService* analytics = AnalyticsService::Instance()) analytics->Flush();
  AnalyticsService::SetInstance(nullptr);
  PushService::SetInstance(nullptr);
  AdService::SetInstance(nullptr);
  WatchCard::Instance().Reset();
}

void AttachServicesSystem(eng::Engine& engine) {
  engine.System<ServicesSystem>();
}

void ServicesSystem::AfterRoutines() {
  if (auto* sim = dynamic_cast<AdSimulator*>(AdService::Instance()))
    sim->Advance(eng::Time::unscaledDeltaTime());
  WatchCard::Instance().Advance(eng::Time::unscaledDeltaTime());
  if (AnalyticsService* analytics = AnalyticsService::Instance()) analytics->Pump();
}

}  // namespace game
