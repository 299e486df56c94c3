#include "game/track/Themes.h"

#include <array>

#include "engine/render/Material.h"
#include "engine/render/RenderComponents.h"

namespace game {

using eng::Color;

namespace {

// What every theme shares; each theme then sets its own surfaces and sky.
void Common(Theme& th) {
  th.looks["kicker"] = {Color{0.98f, 0.82f, 0.25f, 1}, "metal", 2};
  th.looks["boost"] = {Color{1, 1, 1, 1}, "boost_stripes"};
  th.looks["prop"] = {Color{1, 1, 1, 1}, "rock_noise", 3};
  th.looks["hurdle"] = {Color{0.9f, 0.12f, 0.1f, 1}, "boost_stripes"};
  th.looks["mover"] = {Color{0.7f, 0.5f, 0.95f, 1}, "metal", 2};
  th.looks["glass"] = {Color{0.6f, 0.85f, 1.0f, 0.3f}};
  th.looks["container"] = {Color{0.35f, 0.6f, 0.95f, 1}, "metal", 2};
  th.looks["flag"] = {Color{0.9f, 0.15f, 0.15f, 1}};
  th.looks["flagReached"] = {Color{0.2f, 0.85f, 0.3f, 1}};
  th.looks["pole"] = {Color{0.9f, 0.9f, 0.92f, 1}};
  // The finish line is chequered by design.
  th.looks["finish"] = {Color{1, 1, 1, 1}, "track_checker"};
  th.looks["boat"] = {Color{0.95f, 0.95f, 0.9f, 1}, "planks_light", 1.5f};
  th.looks["grass"] = {Color{1, 1, 1, 1}, "grass_noise", 8};
  th.looks["rock"] = {Color{1, 1, 1, 1}, "rock_noise", 4};
  th.looks["wood"] = {Color{1, 1, 1, 1}, "planks_dark", 2};
  th.looks["trunk"] = {Color{0.55f, 0.38f, 0.25f, 1}, "planks_dark", 1.5f};
  th.looks["foliage"] = {Color{0.25f, 0.62f, 0.3f, 1}};
  th.looks["stone"] = {Color{1, 1, 1, 1}, "rock_noise", 5};
}

void Island(Theme& th) {
  th.looks["track"] = {Color{1.0f, 0.9f, 0.78f, 1}, "planks_light", 4};
  th.looks["ramp"] = {Color{0.6f, 0.8f, 1.0f, 1}, "planks_light", 4};
  th.looks["steps"] = {Color{0.9f, 0.78f, 0.66f, 1}, "planks_light", 4};
  th.looks["bridge"] = {Color{1, 1, 1, 1}, "planks_dark", 3};
  th.looks["pillar"] = {Color{1, 1, 1, 1}, "stone_pillar", 3};
  th.looks["water"] = {Color{0.12f, 0.45f, 0.72f, 0.88f}};
  th.looks["ground"] = {Color{1, 1, 1, 1}, "sand", 6};
  th.looks["foliage"] = {Color{0.2f, 0.68f, 0.3f, 1}};
  th.looks["far"] = {Color{0.3f, 0.55f, 0.45f, 1}, "grass_noise", 30};
  th.sky = {{0.25f, 0.55f, 0.95f, 1},
            {0.75f, 0.9f, 1.0f, 1},
            {0.2f, 0.45f, 0.7f, 1},
            {0.45f, 0.5f, 0.55f, 1},
            {1.0f, 0.96f, 0.82f, 1},
            {1, 1, 1, 1},
            0.42f};
}

void Desert(Theme& th) {
  th.looks["track"] = {Color{1, 1, 1, 1}, "stone_sand", 3};
  th.looks["ramp"] = {Color{1.0f, 0.72f, 0.56f, 1}, "stone_sand", 3};
  th.looks["steps"] = {Color{0.88f, 0.82f, 0.75f, 1}, "stone_sand", 3};
  th.looks["bridge"] = {Color{1, 1, 1, 1}, "planks_dark", 3};
  th.looks["pillar"] = {Color{0.86f, 0.8f, 0.72f, 1}, "stone_sand", 3};
  th.looks["water"] = {Color{1, 1, 1, 1}, "sand", 10};  // sand floor
  th.looks["ground"] = {Color{1, 1, 1, 1}, "sand", 10};
  th.looks["foliage"] = {Color{0.35f, 0.6f, 0.3f, 1}};
  th.looks["far"] = {Color{0.85f, 0.6f, 0.42f, 1}, "sand", 40};
  th.looks["stone"] = {Color{1.25f, 1.0f, 0.78f, 1}, "rock_noise", 6};
  th.sky = {{0.45f, 0.6f, 0.9f, 1},
            {1.0f, 0.85f, 0.6f, 1},
            {0.8f, 0.65f, 0.45f, 1},
            {0.55f, 0.5f, 0.42f, 1},
            {1.0f, 0.9f, 0.7f, 1},
            {1.0f, 0.95f, 0.88f, 1},
            0.18f};
}

void Mountain(Theme& th) {
  th.looks["track"] = {Color{1, 1, 1, 1}, "stone_grey", 3};
  th.looks["ramp"] = {Color{0.72f, 0.92f, 0.78f, 1}, "planks_light", 4};
  th.looks["steps"] = {Color{0.85f, 0.85f, 0.88f, 1}, "stone_grey", 3};
  th.looks["bridge"] = {Color{1, 1, 1, 1}, "planks_dark", 3};
  th.looks["pillar"] = {Color{0.78f, 0.78f, 0.82f, 1}, "stone_grey", 3};
  th.looks["water"] = {Color{1, 1, 1, 1}, "grass_noise", 8};  // valley floor
  th.looks["ground"] = {Color{1, 1, 1, 1}, "snow", 8};
  th.looks["foliage"] = {Color{0.12f, 0.38f, 0.24f, 1}};
  th.looks["far"] = {Color{0.78f, 0.82f, 0.95f, 1}, "rock_noise", 30};
  th.looks["snowcap"] = {Color{1, 1, 1, 1}, "snow", 12};
  th.sky = {{0.3f, 0.42f, 0.72f, 1},
            {0.85f, 0.88f, 0.95f, 1},
            {0.6f, 0.62f, 0.7f, 1},
            {0.45f, 0.48f, 0.55f, 1},
            {1.0f, 0.97f, 0.9f, 1},
            {0.95f, 0.96f, 1.0f, 1},
            0.55f};
}

void Impossible(Theme& th) {
  th.looks["track"] = {Color{1, 1, 1, 1}, "neon_cyan", 4};
  th.looks["ramp"] = {Color{1, 1, 1, 1}, "neon_pink", 4};
  th.looks["steps"] = {Color{0.85f, 0.85f, 0.9f, 1}, "neon_cyan", 4};
  th.looks["kicker"] = {Color{1.0f, 0.9f, 0.35f, 1}, "neon_cyan", 2};
  th.looks["bridge"] = {Color{1.0f, 0.7f, 0.3f, 1}, "metal", 2};
  th.looks["pillar"] = {Color{0.62f, 0.42f, 0.95f, 1}, "metal", 3};
  th.looks["water"] = {Color{0.12f, 0.04f, 0.22f, 1}};  // a void far below
  th.looks["ground"] = {Color{0.12f, 0.04f, 0.22f, 1}};
  th.looks["far"] = {Color{0.45f, 0.25f, 0.7f, 1}, "metal", 20};
  th.looks["foliage"] = {Color{1, 1, 1, 1}, "neon_pink", 3};
  th.looks["stone"] = {Color{0.5f, 0.4f, 0.7f, 1}, "rock_noise", 5};
  th.sky = {{0.05f, 0.02f, 0.15f, 1},
            {0.45f, 0.15f, 0.5f, 1},
            {0.05f, 0.05f, 0.1f, 1},
            {0.4f, 0.35f, 0.5f, 1},
            {1.0f, 0.55f, 0.9f, 1},
            {0.5f, 0.28f, 0.62f, 1},
            0.45f};
}

// The themes a level may name, in the order their modes are played.
struct ThemeRow {
  const char* name;
  void (*paint)(Theme&);
};
constexpr ThemeRow kThemeRows[] = {
    {"island", Island}, {"desert", Desert}, {"mountain", Mountain}, {"impossible", Impossible}};

constexpr auto kThemeNames = [] {
  std::array<const char*, std::size(kThemeRows)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kThemeRows[i].name;
  return names;
}();

std::map<std::string, Theme> MakeThemes() {
  std::map<std::string, Theme> t;
  for (const ThemeRow& row : kThemeRows) {
    Theme& th = t[row.name];
    Common(th);
    row.paint(th);
  }
  return t;
}

}  // namespace

const Theme& ThemeOf(const std::string& name) {
  static const std::map<std::string, Theme> themes = MakeThemes();
  auto it = themes.find(name);
  return it == themes.end() ? themes.at("island") : it->second;
}

eng::data::AssetRef<eng::Material> ThemeMaterial(const std::string& theme,
                                                 const std::string& look) {
  const std::string name = theme + "/" + look;
  auto& assets = eng::RenderAssets::Instance();
  assets.Load();
  if (eng::Material* m = assets.FindMaterial(name)) return {m, name};
  const Theme& th = ThemeOf(theme);
  auto it = th.looks.find(look);
  const ThemeLook l = it != th.looks.end() ? it->second : th.looks.at("prop");
  eng::Material* m = assets.AddMaterial(name);
  m->color = l.color;
  if (l.texture) m->mainTexture = assets.FindTexture(l.texture);
  m->tileSize = m->mainTexture ? l.tile : 0.0f;
  return {m, name};
}

void ApplyThemeSky(eng::RenderSettings& rs, const std::string& theme) {
  const ThemeSkyLook& sky = ThemeOf(theme).sky;
  rs.skyTop = sky.top;
  rs.skyHorizon = sky.horizon;
  rs.skyBottom = sky.bottom;
  rs.ambient = sky.ambient;
  rs.fogColor = sky.horizon;
  rs.fogStart = 80;
  rs.fogEnd = 320;
  rs.sunColor = sky.sun;
  rs.cloudColor = sky.clouds;
  rs.cloudCover = sky.cloudCover;
  // From high above and a little behind the camera, and ahead along the track: the shadow
  // of a vehicle a few metres up stays on the 6 m wide track below it and runs ahead of it
  // by half its height, so the player can read how high it is.
  rs.lightDirection = eng::Vec3(-0.3f, -0.85f, 0.42f);
}

eng::Color ThemeLookColor(const std::string& theme, const std::string& look) {
  // The colour as seen from afar: the look's tint over its texture's mean.
  const eng::Color c = ThemeMaterial(theme, look)->color;
  const eng::Texture* t = ThemeMaterial(theme, look)->mainTexture;
  if (!t) return c;
  const eng::Vec4 m = t->mean();
  return Color{c.r * m.r, c.g * m.g, c.b * m.b, c.a};
}

ThemeSkyColors ThemeSky(const std::string& theme) {
  const Theme& th = ThemeOf(theme);
  return {th.sky.top, th.sky.horizon, th.sky.bottom};
}

std::span<const char* const> ThemeNames() {
  return kThemeNames;
}

bool IsThemeLook(std::string_view look) {
  for (const char* theme : kThemeNames)
    if (ThemeOf(theme).looks.contains(std::string(look))) return true;
  return false;
}

}  // namespace game
