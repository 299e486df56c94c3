#pragma once
// The scenery around a level, by theme: a floor where the level has no water, props near
// the track (palms, cacti, pines, rocks, crystals), a middle distance (islets, dunes, mesas,
// forests, floating islands) and a far layer (hills, ranges of peaks, giant floating rocks),
// from meshes made here in code. Far layers use plainer meshes (fewer faces). Only
// pictures: no colliders, and the placement draws from its own generator seeded by the
// level, never from the game's random source.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace game {

struct SceneryItem {
  std::string mesh;                // a mesh registered by RegisterSceneryMeshes
  std::vector<std::string> looks;  // the theme looks of its slots, in slot order
  eng::Vec3 position{0}, euler{0}, scale{1};
  bool castShadow = true;  // near the track only: far layers and floors throw none
};

struct SceneryArea {
  float zMin = 0, zMax = 100;  // along the track
  float floorY = -10;          // the water's or the ground's height
  float trackMinY = 0, trackMaxY = 0;
  bool hasFloor = false;  // the level brings its own water or floor
};

// Registers the scenery meshes ("scenery/palm", ...) with the renderer's mesh builders.
void RegisterSceneryMeshes();
std::vector<SceneryItem> PlanScenery(const std::string& theme, const SceneryArea& area,
                                     uint32_t seed);

}  // namespace game
