#include "game/services/LogEvents.h"

#include <memory>

#include "engine/core/Log.h"
#include "game/services/AnalyticsService.h"

namespace game {

namespace {

template <class T>
std::unique_ptr<T>& Slot() {
  static std::unique_ptr<T>* slot = new std::unique_ptr<T>();
  return *slot;
}

}  // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "Unknown";
}

AnalyticsService* AnalyticsService::Instance() { return Slot<AnalyticsService>().get(); }
std::unique_ptr<AnalyticsService> AnalyticsService::SetInstance(
    std::unique_ptr<AnalyticsService> s) {
  std::unique_ptr<AnalyticsService> previous = std::move(Slot<AnalyticsService>());
  Slot<AnalyticsService>() = std::move(s);
  return previous;
}

PushService* PushService::Instance() { return Slot<PushService>().get(); }
std::unique_ptr<PushService> PushService::SetInstance(std::unique_ptr<PushService> s) {
  std::unique_ptr<PushService> previous = std::move(Slot<PushService>());
  Slot<PushService>() = std::move(s);
  return previous;
}

LogEvents& LogEvents::Instance() {
  static LogEvents* instance = new LogEvents();
  return *instance;
}

void LogEvents::Event(std::string_view SceneName, std::string_view Identifier,
                      std::string_view value) {
  AnalyticsBridge::Event(SceneName, Identifier, value);
}

void AnalyticsBridge::Event(std::string_view SceneName, std::string_view Identifier,
                            std::string_view value) {
  AnalyticsService* service = AnalyticsService::Instance();
  if (!service) return;  // nothing to report to; the bridge warned when it was created
  service->SetUserProperty(Identifier, value);
  service->LogEvent(SceneName, Identifier, value);
}

namespace AnalyticsEvents {

std::string_view ModeName(int mode) {
  switch (mode) {
    case 0: return "island";
    case 1: return "desert";
    case 2: return "mountain";
    case 3: return "impossible";
    default: return {};
  }
}

std::string GameplayStarted(int levelIndex) {
  return "gameplay_" + std::to_string(levelIndex + 1) + "_started";
}

std::optional<std::string> LevelCompleted(int mode, int levelIndex) {
  if (ModeName(mode).empty()) return std::nullopt;
  return "gameplay_" + std::string(ModeName(mode)) + "_level_" + std::to_string(levelIndex + 1) +
         "_completed";
}

std::optional<std::string> ModeCompleted(int mode) {
  if (ModeName(mode).empty()) return std::nullopt;
  return std::string(ModeName(mode)) + "_mode_completed";
}

std::optional<std::string> LevelFailed(int mode, int levelIndex) {
  if (ModeName(mode).empty()) return std::nullopt;
  return "gameplay_" + std::string(ModeName(mode)) + "_level_" + std::to_string(levelIndex + 1) +
         "_failed";
}

}  // namespace AnalyticsEvents

}  // namespace game
