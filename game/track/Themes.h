#pragma once
// The look of each level theme (ThemeNames(): "island", "desert", ...): the
// material of every look a level names (track, ramp, pillar, water, ...: a colour, a
// surface texture and how many metres one repeat covers), the sky, sun, clouds and fog,
// and the scenery's palette. Pictures only: nothing here touches a collider or a mass.

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/data/Assets.h"

namespace eng {
class Material;
class RenderSettings;
}  // namespace eng

namespace game {

struct ThemeLook {
  eng::Color color;
  const char* texture = nullptr;  // a texture of content/render/textures.json; null: plain
  float tile = 0.0f;              // metres per texture repeat; 0: the mesh's coordinates
};

struct ThemeSkyLook {
  eng::Color top, horizon, bottom, ambient;
  eng::Color sun{1.0f, 0.95f, 0.8f, 1};
  eng::Color clouds{1, 1, 1, 1};
  float cloudCover = 0.4f;
};

struct Theme {
  std::map<std::string, ThemeLook> looks;
  ThemeSkyLook sky;
};

// The themes a level may name, in the order their modes are played.
std::span<const char* const> ThemeNames();
// Unknown names take the island's theme.
const Theme& ThemeOf(const std::string& name);
// The theme's material for a look, made once and then found by name ("island/track");
// unknown looks take the "prop" look.
eng::data::AssetRef<eng::Material> ThemeMaterial(const std::string& theme, const std::string& look);
// A level's sky, sun, clouds and fog: the fog takes the horizon's colour, so far things
// fade into the sky behind them.
void ApplyThemeSky(eng::RenderSettings& rs, const std::string& theme);

// The colours a theme paints with, for pictures of a level drawn without building it: a
// look's colour ("track", "kicker", ...; unknown looks take the prop colour) and its sky.
eng::Color ThemeLookColor(const std::string& theme, const std::string& look);
// A look that the themes draw ("track", "prop", "glass"...): the names a level file may give.
bool IsThemeLook(std::string_view look);
struct ThemeSkyColors {
  eng::Color top, horizon, bottom;
};
ThemeSkyColors ThemeSky(const std::string& theme);

}  // namespace game
