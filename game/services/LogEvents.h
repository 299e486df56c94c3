#pragma once
// Analytics events: screens call LogEvents::Instance().Event(name, name, value); the bridge
// sets a user property and logs one event with one string parameter. AnalyticsEvents builds
// every event name the game sends, so callers never spell them by hand.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace game {

class LogEvents {
 public:
  static LogEvents& Instance();  // holds no state
  void Event(std::string_view SceneName, std::string_view Identifier, std::string_view value);
};

// Lives on a scene object: starts the service's dependency check when created.
class AnalyticsBridge : public eng::Behaviour {
 public:
  void Awake() override;
  // User property `Identifier` = value, then event `SceneName` {Identifier: value}.
  static void Event(std::string_view SceneName, std::string_view Identifier,
                    std::string_view value);
};

// Lives on a scene object: subscribes to the push service's token and message events and
// only logs what arrives.
class PushNotifications : public eng::Behaviour {
 public:
  void Start() override;
  void OnDestroy() override;

 private:
  int tokenSubscription_ = 0;
  int messageSubscription_ = 0;
};

// The complete list of event names; values are "started" or "completed".
namespace AnalyticsEvents {
inline constexpr std::string_view kStarted = "started";
inline constexpr std::string_view kCompleted = "completed";

inline constexpr std::string_view MainMenuStarted = "main_menu_started";
inline constexpr std::string_view MainMenuCompleted = "main_menu_completed";
inline constexpr std::string_view PlayerSelectionStarted = "player_selection_started";
inline constexpr std::string_view PlayerSelectionToLevelSelection =
    "player_selection_to_level_selection";
inline constexpr std::string_view PlayerSelectionToMainMenu = "player_selection_to_main_menu";
inline constexpr std::string_view LevelSelectionStarted = "level_selection_started";
inline constexpr std::string_view LevelSelectionCompleted = "level_selection_completed";
inline constexpr std::string_view LevelSelectionToPlayerSelection =
    "level_selection_to_player_selection";
inline constexpr std::string_view GameplayToNextLevel = "gameplay_to_next_level";
inline constexpr std::string_view GameplayToReplayLevel = "gameplay_to_replay_level";
inline constexpr std::string_view GameplayToMainMenu = "gameplay_to_main_menu";

// "island", "desert", "mountain", "impossible" for 0 to 3; empty for any other index.
std::string_view ModeName(int mode);
// levelIndex is zero-based; the names carry the one-based number.
std::string GameplayStarted(int levelIndex);                                 // gameplay_3_started
std::optional<std::string> LevelCompleted(int mode, int levelIndex);         // no event above 3
std::optional<std::string> ModeCompleted(int mode);                          // island_mode_completed
std::optional<std::string> LevelFailed(int mode, int levelIndex);
}  // namespace AnalyticsEvents

}  // namespace game
