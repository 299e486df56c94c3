#include "game/services/LogEvents.h"

#include "game/core/Modes.h"

#include <memory>

#include "engine/core/Log.h"
#include "game/services/AnalyticsService.h"

namespace game {

namespace {

// Each service type gets its own slot. It is never deleted, so lookups still work during static
// destruction, and a service left installed at exit is not destroyed.
template <class T>
std::unique_ptr<T>& Slot() {
  static std::unique_ptr<T>* slot = new std::unique_ptr<T>();
  return *slot;
}

}  // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  // Covers a value outside the enum, so the error line in AnalyticsBridge::Awake still has a word
  // to print.
  return "Unknown";
}

AnalyticsService* AnalyticsService::Instance() {
  return Slot<AnalyticsService>().get();
}
std::unique_ptr<AnalyticsService> AnalyticsService::SetInstance(
    std::unique_ptr<AnalyticsService> s) {
  // The old service is moved out before the new one goes in; otherwise the assignment would
  // destroy it. The caller now owns it, and ignoring the result destroys it once the new one is in
  // place.
  std::unique_ptr<AnalyticsService> previous = std::move(Slot<AnalyticsService>());
  Slot<AnalyticsService>() = std::move(s);
  return previous;
}

PushService* PushService::Instance() {
  return Slot<PushService>().get();
}
// Subscriptions are not carried over: listeners registered with the previous service stay with it.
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

void LogEvents::Event(const AnalyticsEvent& event) {
  // The name serves as both scene and identifier, so "main_menu_started" becomes the event name,
  // its parameter name and the user property name.
  Event(event.name, event.name, event.value);
}

void AnalyticsBridge::Event(std::string_view SceneName, std::string_view Identifier,
                            std::string_view value) {
  // Looked up on every event, so a service installed or removed later takes effect at once.
  AnalyticsService* service = AnalyticsService::Instance();
  if (!service) return;  // nothing to report to; the bridge warned when it was created
  service->SetUserProperty(Identifier, value);
  service->LogEvent(SceneName, Identifier, value);
}

namespace AnalyticsEvents {

AnalyticsEvent MainMenuStarted() {
  return {"main_menu_started", kStarted};
}
AnalyticsEvent MainMenuCompleted() {
  return {"main_menu_completed", kCompleted};
}
AnalyticsEvent PlayerSelectionStarted() {
  return {"player_selection_started", kStarted};
}
AnalyticsEvent PlayerSelectionToLevelSelection() {
  // Leaving player selection counts as completed whether the player goes forward or back; only the
  // name tells the direction.
  return {"player_selection_to_level_selection", kCompleted};
}
AnalyticsEvent PlayerSelectionToMainMenu() {
  return {"player_selection_to_main_menu", kCompleted};
}
AnalyticsEvent LevelSelectionStarted() {
  return {"level_selection_started", kStarted};
}
AnalyticsEvent LevelSelectionCompleted() {
  return {"level_selection_completed", kCompleted};
}
AnalyticsEvent LevelSelectionToPlayerSelection() {
  return {"level_selection_to_player_selection", kCompleted};
}
AnalyticsEvent GameplayToNextLevel() {
  return {"gameplay_to_next_level", kCompleted};
}
AnalyticsEvent GameplayToReplayLevel() {
  return {"gameplay_to_replay_level", kCompleted};
}
AnalyticsEvent GameplayToMainMenu() {
  return {"gameplay_to_main_menu", kCompleted};
}

std::string_view ModeName(int mode) {
  const std::vector<std::string>& names = game::ModeNames();
  if (mode < 0 || mode >= int(names.size())) return {};
  return names[std::size_t(mode)];
}

// Index 0 gives "gameplay_1_started". The mode is not part of the name, so the first levels of
// different modes share one event.
AnalyticsEvent GameplayStarted(int levelIndex) {
  return {"gameplay_" + std::to_string(levelIndex + 1) + "_started", kStarted};
}

// Deliberately crossed values: a completion goes out as "started" and a failure as
// "completed", as the existing analytics reports expect.
std::optional<AnalyticsEvent> LevelCompleted(int mode, int levelIndex) {
  // Mode 1 with index 4 gives "gameplay_desert_level_5_completed"; mode 4 has no name and gives no
  // event.
  if (ModeName(mode).empty()) return std::nullopt;
  return AnalyticsEvent{"gameplay_" + std::string(ModeName(mode)) + "_level_" +
                            std::to_string(levelIndex + 1) + "_completed",
                        kStarted};
}

// Mode 0 gives "island_mode_completed", without the "gameplay_" prefix of the level events.
std::optional<AnalyticsEvent> ModeCompleted(int mode) {
  if (ModeName(mode).empty()) return std::nullopt;
  return AnalyticsEvent{std::string(ModeName(mode)) + "_mode_completed", kStarted};
}

// Mode 3 with index 0 gives "gameplay_impossible_level_1_failed". Callers must check the optional
// before sending it, as an unknown mode leaves it empty.
std::optional<AnalyticsEvent> LevelFailed(int mode, int levelIndex) {
  if (ModeName(mode).empty()) return std::nullopt;
  return AnalyticsEvent{"gameplay_" + std::string(ModeName(mode)) + "_level_" +
                            std::to_string(levelIndex + 1) + "_failed",
                        kCompleted};
}

}  // namespace AnalyticsEvents

}  // namespace game
