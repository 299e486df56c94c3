// Scenery: every mesh is built with something in each slot and its faces turned outwards;
// the plan for a level repeats exactly, differs between levels, stays beside the track (never
// between it and the camera), and gives each theme its own kinds of things.
#include <gtest/gtest.h>

#include <set>

#include "engine/render/RenderSystem.h"
#include "game/track/Scenery.h"

namespace game {
namespace {

const char* kMeshes[] = {"scenery/palm", "scenery/pine",    "scenery/pine_far", "scenery/cactus",
                         "scenery/rock", "scenery/rock2",   "scenery/islet",    "scenery/dune",
                         "scenery/mesa", "scenery/hill",    "scenery/peak",     "scenery/peak_far",
                         "scenery/ruin", "scenery/floater", "scenery/crystal"};

TEST(Scenery, EveryMeshHasItsSlotsFilledAndFacesOutwards) {
  RegisterSceneryMeshes();
  for (const char* name : kMeshes) {
    const auto parts = eng::BuildRegisteredMesh(name);
    ASSERT_FALSE(parts.empty()) << name;
    for (size_t i = 0; i < parts.size(); ++i) {
      const eng::MeshGeometry& m = parts[i].first;
      EXPECT_EQ(parts[i].second, int(i)) << name;
      EXPECT_GT(m.triangleCount(), 3u) << name << " slot " << i;
      // Faces look away from the slot's own middle (leaves are two-sided: half each way).
      const glm::vec3 mid = (m.boundsMin() + m.boundsMax()) * 0.5f;
      size_t outward = 0;
      for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const eng::Vertex& a = m.vertices[m.indices[t]];
        const glm::vec3 c = (a.position + m.vertices[m.indices[t + 1]].position +
                             m.vertices[m.indices[t + 2]].position) /
                            3.0f;
        outward += glm::dot(a.normal, c - mid) > 0.0f;
      }
      EXPECT_GE(outward * 10, m.triangleCount() * 5) << name << " slot " << i;
    }
  }
}

TEST(Scenery, PlansRepeatPerLevelAndKeepOutOfTheCamerasWay) {
  SceneryArea area;
  area.zMin = -60;
  area.zMax = 500;
  area.floorY = -11;
  std::set<std::string> kinds[4];
  const char* themes[] = {"island", "desert", "mountain", "impossible"};
  for (int t = 0; t < 4; ++t) {
    const auto a = PlanScenery(themes[t], area, 7), b = PlanScenery(themes[t], area, 7),
               c = PlanScenery(themes[t], area, 8);
    ASSERT_EQ(a.size(), b.size()) << themes[t];
    ASSERT_GT(a.size(), 40u) << themes[t];
    bool same = true, differs = a.size() != c.size();
    for (size_t i = 0; i < a.size(); ++i) {
      same = same && a[i].mesh == b[i].mesh && a[i].position == b[i].position;
      if (i < c.size()) differs = differs || a[i].position != c[i].position;
      EXPECT_TRUE(a[i].mesh == "box" || eng::HasMeshBuilder(a[i].mesh)) << a[i].mesh;
      // The floor lies under everything; all else stands behind the track (the camera looks from
      // +X).
      if (a[i].mesh != "box") {
        EXPECT_LT(a[i].position.x, -10.0f) << themes[t] << " " << a[i].mesh;
      }
      kinds[t].insert(a[i].mesh);
    }
    EXPECT_TRUE(same) << themes[t];
    EXPECT_TRUE(differs) << themes[t];
  }
  EXPECT_TRUE(kinds[0].count("scenery/palm"));
  EXPECT_TRUE(kinds[1].count("scenery/cactus"));
  EXPECT_TRUE(kinds[2].count("scenery/pine"));
  EXPECT_TRUE(kinds[3].count("scenery/floater"));
}

}  // namespace
}  // namespace game
