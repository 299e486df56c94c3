#pragma once
// Installs the service back ends (analytics sink, push stub, and the ad simulator when asked
// for) and the engine system that drives them once a frame: the simulator's countdowns and the
// reward card's run on real time, and the analytics sink delivers its asynchronous results on
// the main thread. By default there is no ad provider: the desktop has no ad network, so
// interstitials and banners are not available and rewarded offers use the reward card.

#include <filesystem>

#include "engine/core/Engine.h"
#include "game/services/WatchCard.h"
#include "game/services/backends/AdSimulator.h"

namespace game {

struct ServiceOptions {
  std::filesystem::path dataFolder;  // analytics.jsonl goes here
  bool simulateAds = false;          // the ad simulator as provider (--ads simulate, tests)
  AdSimulatorOptions ads;            // set ads.autoComplete for headless runs
  bool headless = false;             // reward cards close themselves once paid
};

// Replaces the process-wide services and adds the driving system to `engine`.
void InstallServices(eng::Engine& engine, const ServiceOptions& options);
// Delivers what the services still have in hand (finished checks, events) and drops them;
// the program calls it on every way out, after the last scene is gone.
void ShutdownServices();
// Adds only the driving system (each engine needs it; services are process-wide).
void AttachServicesSystem(eng::Engine& engine);

class ServicesSystem : public eng::EngineSystem {
 public:
  void AfterRoutines() override;
};

}  // namespace game
