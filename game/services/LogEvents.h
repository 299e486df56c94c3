#pragma once
// Analytics events: screens call LogEvents::Instance().Event(name, name, value); the bridge
// sets a user property and logs one event with one string parameter. AnalyticsEvents builds
// every event the game sends (name and value), so callers never spell them by hand.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// One event as the game sends it: the same text as SceneName and Identifier, and its value.
struct AnalyticsEvent {
  std::string name;
  std::string_view value;  // "started" or "completed"

  bool operator==(const AnalyticsEvent&) const = default;
};

class LogEvents {
 public:
  static LogEvents& Instance();  // holds no state
  void Event(std::string_view SceneName, std::string_view Identifier, std::string_view value);
  // The name as both SceneName and Identifier.
  void Event(const AnalyticsEvent& event);
};

// Lives on a scene object: starts the service's dependency check when created.
class AnalyticsBridge : public eng::Behaviour {
 public:
  void Awake() override;
  // User property `Identifier` = value, then event `SceneName` {Identifier: value}.
  static void Event(std::string_view SceneName, std::string_view Identifier,
                    std::string_view value);
};

// Lives on a scene object, which it keeps across scene loads (one per process): subscribes
// to the push service's token and message events and only logs what arrives.
class PushNotifications : public eng::Behaviour {
 public:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static eng::Ref<PushNotifications> kept;
  int tokenSubscription_ = 0;
  int messageSubscription_ = 0;
};

// The complete list of events the game sends, each with its value, so callers spell neither.
// Send one with LogEvents::Instance().Event(event).
namespace AnalyticsEvents {
inline constexpr std::string_view kStarted = "started";
inline constexpr std::string_view kCompleted = "completed";

AnalyticsEvent MainMenuStarted();
AnalyticsEvent MainMenuCompleted();
AnalyticsEvent PlayerSelectionStarted();
AnalyticsEvent PlayerSelectionToLevelSelection();
AnalyticsEvent PlayerSelectionToMainMenu();
AnalyticsEvent LevelSelectionStarted();
AnalyticsEvent LevelSelectionCompleted();
AnalyticsEvent LevelSelectionToPlayerSelection();  // the back button; the back key sends none
AnalyticsEvent GameplayToNextLevel();
AnalyticsEvent GameplayToReplayLevel();
AnalyticsEvent GameplayToMainMenu();

// The mode's name in content/modes.json ("island" for 0); empty for any other index.
std::string_view ModeName(int mode);
// levelIndex is zero-based; the names carry the one-based number. Indexes that are no mode send
// no completion or failure event (nullopt).
AnalyticsEvent GameplayStarted(int levelIndex);                          // gameplay_3_started
std::optional<AnalyticsEvent> LevelCompleted(int mode, int levelIndex);  // value "started"
std::optional<AnalyticsEvent> ModeCompleted(int mode);                   // value "started"
std::optional<AnalyticsEvent> LevelFailed(int mode, int levelIndex);     // value "completed"
}  // namespace AnalyticsEvents

}  // namespace game
