#include "game/core/Scenes.h"

#include <array>
#include <utility>

namespace game {
namespace {

constexpr std::array<std::pair<Scenes, std::string_view>, 5> kSceneNames{{
    {Scenes::MySplashScreen, "MySplashScreen"},
    {Scenes::MyMainMenu, "MyMainMenu"},
    {Scenes::MyLevelSelection, "MyLevelSelection"},
    {Scenes::MyPlayerSelection, "MyPlayerSelection"},
    {Scenes::MyGamePlay, "MyGamePlay"},
}};

}  // namespace

std::string_view SceneName(Scenes scene) {
  for (const auto& [value, name] : kSceneNames)
    if (value == scene) return name;
  return {};
}

std::optional<Scenes> SceneFromName(std::string_view name) {
  for (const auto& [value, n] : kSceneNames)
    if (n == name) return value;
  return std::nullopt;
}

}  // namespace game
