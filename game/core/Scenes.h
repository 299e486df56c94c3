#pragma once
// The game's scenes. A scene is loaded by the exact name of its enumerator.

#include <optional>
#include <string_view>

namespace game {

enum class Scenes {
  MySplashScreen = 0,
  MyMainMenu = 1,
  MyLevelSelection = 2,
  MyPlayerSelection = 3,
  MyGamePlay = 4,
};

// "MyMainMenu" for Scenes::MyMainMenu; an empty view for a value outside the list.
std::string_view SceneName(Scenes scene);
std::optional<Scenes> SceneFromName(std::string_view name);

}  // namespace game
