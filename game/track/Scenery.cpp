#include "game/track/Scenery.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/render/RenderSystem.h"
#include "engine/render/ShapeBuilder.h"

namespace game {

using eng::ShapeBuilder;
using eng::Vec3;
using Parts = std::vector<std::pair<eng::MeshGeometry, int>>;
using Profile = std::vector<glm::vec2>;

namespace {

Parts Slots(std::initializer_list<ShapeBuilder*> slots) {
  Parts p;
  int i = 0;
  for (ShapeBuilder* b : slots) p.emplace_back(std::move(b->mesh), i++);
  return p;
}

ShapeBuilder::LatheOptions Opt(int segments, float jitter = 0, uint32_t seed = 1,
                               float aoBottom = 0.55f) {
  ShapeBuilder::LatheOptions o;
  o.segments = segments;
  o.jitter = jitter;
  o.seed = seed;
  o.aoBottom = aoBottom;
  return o;
}

Parts Palm() {
  ShapeBuilder trunk, leaves;
  auto o = Opt(6, 0.04f, 3, 0.5f);
  o.lean = 0.22f;
  trunk.Lathe({{0.34f, 0}, {0.3f, 2}, {0.26f, 4}, {0.22f, 6}, {0.2f, 7}}, o);
  const Vec3 top(0, 7, o.lean * 7);
  for (int k = 0; k < 7; ++k) {
    const float a = glm::two_pi<float>() * float(k) / 7.0f + 0.3f;
    const Vec3 dir(std::cos(a), 0, std::sin(a));
    const Vec3 side = glm::normalize(glm::cross(dir, Vec3(0, 1, 0))) * 0.55f;
    const Vec3 mid = top + dir * 1.6f + Vec3(0, 0.35f, 0),
               tip = top + dir * 3.3f + Vec3(0, -1.3f, 0);
    leaves.TwoSided(top, mid + side, tip, 0.9f);
    leaves.TwoSided(top, tip, mid - side, 0.9f);
  }
  ShapeBuilder nuts;
  for (int k = 0; k < 3; ++k) {
    auto n = Opt(5, 0, 1, 0.6f);
    n.centre =
        top + Vec3(std::cos(float(k) * 2.1f) * 0.3f, -0.35f, std::sin(float(k) * 2.1f) * 0.3f);
    n.capBottom = true;
    trunk.Lathe({{0.0f, -0.2f}, {0.2f, -0.1f}, {0.2f, 0.1f}, {0.0f, 0.2f}}, n);
  }
  return Slots({&trunk, &leaves});
}

Parts Pine(bool far) {
  ShapeBuilder trunk, crown;
  trunk.Lathe({{0.28f, 0}, {0.2f, 2.2f}}, Opt(far ? 4 : 6, 0, 1, 0.5f));
  crown.aoFloor = 1.0f;
  crown.aoCeiling = 8.5f;
  struct Tier {
    float radius, bottom, top;
  };
  static const Tier kNear[] = {{2.0f, 1.4f, 4.8f}, {1.55f, 3.4f, 6.7f}, {1.1f, 5.3f, 8.5f}};
  static const Tier kFar[] = {{2.0f, 1.4f, 8.5f}};
  int t = 0;
  for (const Tier& tier : far ? std::vector<Tier>(std::begin(kFar), std::end(kFar))
                              : std::vector<Tier>(std::begin(kNear), std::end(kNear))) {
    auto o = Opt(far ? 5 : 8, 0.1f, 11u + uint32_t(t++), 0.45f);
    o.capBottom = true;
    crown.Lathe({{tier.radius, tier.bottom},
                 {tier.radius * 0.55f, (tier.bottom + tier.top) * 0.5f},
                 {0.0f, tier.top}},
                o);
  }
  return Slots({&trunk, &crown});
}

Parts Cactus() {
  ShapeBuilder body;
  body.aoFloor = 0;
  body.aoCeiling = 4;
  body.Lathe({{0.42f, 0}, {0.44f, 3.0f}, {0.32f, 3.7f}, {0.0f, 3.95f}}, Opt(8, 0.03f, 5, 0.5f));
  for (float side : {-1.0f, 1.0f}) {
    const float y = side < 0 ? 1.3f : 1.9f, h = side < 0 ? 1.4f : 1.1f;
    auto o = Opt(7, 0.03f, 6, 0.5f);
    o.centre = Vec3(side * 0.95f, y, 0);
    body.Lathe({{0.24f, 0}, {0.26f, h}, {0.18f, h + 0.3f}, {0.0f, h + 0.4f}}, o);
    body.BevelBox(Vec3(side * 0.62f, y + 0.1f, 0), Vec3(0.7f, 0.36f, 0.36f), 0.1f, 0.8f);
  }
  return Slots({&body});
}

Parts Rock(uint32_t seed) {
  ShapeBuilder b;
  b.Lathe({{0.9f, 0}, {1.0f, 0.35f}, {0.78f, 0.8f}, {0.32f, 1.05f}, {0.0f, 1.12f}},
          Opt(7, 0.28f, seed, 0.5f));
  return Slots({&b});
}

Parts Dome(const Profile& profile, int segments, float jitter, uint32_t seed, float aoBottom) {
  ShapeBuilder b;
  b.Lathe(profile, Opt(segments, jitter, seed, aoBottom));
  return Slots({&b});
}

Parts Peak(uint32_t seed, bool far) {
  ShapeBuilder rock, snow;
  const int seg = far ? 6 : 8;
  rock.aoFloor = snow.aoFloor = 0;
  rock.aoCeiling = snow.aoCeiling = 1;
  rock.Lathe({{1.0f, 0}, {0.78f, 0.3f}, {0.52f, 0.58f}}, Opt(seg, 0.2f, seed, 0.6f));
  snow.Lathe({{0.52f, 0.58f}, {0.24f, 0.84f}, {0.0f, 1.0f}}, Opt(seg, 0.2f, seed, 0.6f));
  return Slots({&rock, &snow});
}

Parts Ruin() {
  ShapeBuilder b;
  b.BevelBox(Vec3(0, 0.2f, 0), Vec3(2.6f, 0.4f, 5.6f), 0.1f, 0.7f);
  const float heights[] = {3.4f, 1.6f, 3.4f};
  for (int i = 0; i < 3; ++i) {
    auto o = Opt(8, 0.02f, 20u + uint32_t(i), 0.6f);
    o.centre = Vec3(0, 0.4f, -2.0f + 2.0f * float(i));
    b.Lathe({{0.42f, 0}, {0.36f, 0.2f}, {0.34f, heights[i] - 0.2f}, {0.4f, heights[i]}}, o);
  }
  b.BevelBox(Vec3(0, 4.0f, 1.0f), Vec3(1.0f, 0.5f, 3.0f), 0.08f, 0.9f);
  return Slots({&b});
}

Parts Floater(uint32_t seed) {
  ShapeBuilder under, top;
  auto o = Opt(8, 0.22f, seed, 0.35f);
  o.capTop = false;
  under.aoFloor = -3;
  under.aoCeiling = 0;
  under.Lathe({{0.0f, -3.2f}, {1.0f, -1.8f}, {2.0f, -0.5f}, {2.5f, 0.0f}}, o);
  auto t = Opt(8, 0.08f, seed, 0.9f);
  top.Lathe({{2.5f, 0.0f}, {2.1f, 0.3f}, {0.0f, 0.42f}}, t);
  for (int k = 0; k < 3; ++k) {
    auto c = Opt(5, 0.0f, seed + uint32_t(k), 0.8f);
    c.centre = Vec3(std::cos(float(k) * 2.4f) * 1.1f, 0.3f, std::sin(float(k) * 2.4f) * 1.1f);
    const float h = 1.2f + 0.7f * float(k);
    top.Lathe({{0.0f, 0.0f}, {0.32f, h * 0.4f}, {0.0f, h}}, c);
  }
  return Slots({&under, &top});
}

Parts Crystal() {
  ShapeBuilder b;
  b.Lathe({{0.0f, -1.2f}, {0.55f, 0.0f}, {0.35f, 1.4f}, {0.0f, 2.2f}}, Opt(5, 0.1f, 9, 0.9f));
  return Slots({&b});
}

// A small generator of our own for placing scenery: the same level always looks the same.
struct Scatter {
  uint32_t state;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return float(state & 0xffffff) / float(0xffffff);
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
  int Pick(int n) { return std::min(n - 1, int(Next() * float(n))); }
};

}  // namespace

void RegisterSceneryMeshes() {
  using eng::RegisterMeshBuilder;
  RegisterMeshBuilder("scenery/palm", [] { return Palm(); });
  RegisterMeshBuilder("scenery/pine", [] { return Pine(false); });
  RegisterMeshBuilder("scenery/pine_far", [] { return Pine(true); });
  RegisterMeshBuilder("scenery/cactus", [] { return Cactus(); });
  RegisterMeshBuilder("scenery/rock", [] { return Rock(7); });
  RegisterMeshBuilder("scenery/rock2", [] { return Rock(19); });
  RegisterMeshBuilder("scenery/islet", [] {
    return Dome({{3.0f, -0.6f}, {3.0f, 0.0f}, {2.4f, 0.45f}, {1.2f, 0.85f}, {0.0f, 0.95f}}, 12,
                0.1f, 4, 0.75f);
  });
  RegisterMeshBuilder("scenery/dune", [] {
    return Dome({{1.0f, 0.0f}, {0.82f, 0.3f}, {0.45f, 0.58f}, {0.0f, 0.66f}}, 10, 0.06f, 8, 0.8f);
  });
  RegisterMeshBuilder("scenery/mesa", [] {
    return Dome({{1.0f, 0.0f}, {0.93f, 0.55f}, {0.86f, 0.96f}, {0.8f, 1.0f}, {0.0f, 1.0f}}, 9,
                0.14f, 12, 0.55f);
  });
  RegisterMeshBuilder("scenery/hill", [] {
    return Dome({{1.0f, 0.0f}, {0.86f, 0.28f}, {0.52f, 0.62f}, {0.0f, 0.8f}}, 10, 0.14f, 15, 0.7f);
  });
  RegisterMeshBuilder("scenery/peak", [] { return Peak(31, false); });
  RegisterMeshBuilder("scenery/peak_far", [] { return Peak(37, true); });
  RegisterMeshBuilder("scenery/ruin", [] { return Ruin(); });
  RegisterMeshBuilder("scenery/floater", [] { return Floater(41); });
  RegisterMeshBuilder("scenery/crystal", [] { return Crystal(); });
}

namespace {

// One level's scenery: rows of items along the track, each row at its own depth.
struct SceneryPlanner {
  const SceneryArea& area;
  Scatter rnd;
  std::vector<SceneryItem> out;

  static constexpr float kTurn = 360.0f;  // a yaw drawn from a whole turn

  void Add(std::string mesh, std::vector<std::string> looks, Vec3 pos, Vec3 scale, float yaw) {
    // Beyond the near row a shadow would fall where no one looks closely.
    out.push_back({std::move(mesh), std::move(looks), pos, Vec3(0, yaw, 0), scale, pos.x > -32.0f});
  }

  // A row along the track at depth [xNear, xFar] (the camera looks from +X), one item every
  // `spacing` metres, give or take a third.
  template <class Place>
  void Row(float xNear, float xFar, float spacing, Place&& place) {
    for (float z = area.zMin + rnd.Range(0, spacing); z < area.zMax;
         z += spacing * rnd.Range(0.7f, 1.3f))
      place(Vec3(rnd.Range(xFar, xNear), area.floorY, z));
  }

  // Ground under it all where the level brings no water or floor of its own.
  void Floor() {
    const float z0 = area.zMin, z1 = area.zMax, length = z1 - z0 + 400;
    Add("box", {"ground"}, Vec3(-100, area.floorY - 0.5f, (z0 + z1) * 0.5f), Vec3(500, 1, length),
        0);
    out.back().castShadow = false;
  }

  // The draws of an item come one statement each, in the order the scenery has always been
  // placed in (its yaw, then its size from the last axis to the first, then which mesh): in
  // one expression their order would be the compiler's, and the web build's scenery another.
  float Yaw(float from = 0, float to = kTurn) { return rnd.Range(from, to); }
  Vec3 Size(float x0, float x1, float y0, float y1, float z0, float z1) {
    const float z = rnd.Range(z0, z1);
    const float y = rnd.Range(y0, y1);
    return Vec3(rnd.Range(x0, x1), y, z);
  }
  Vec3 Size(float from, float to) { return Vec3(rnd.Range(from, to)); }

  void Desert() {
    Row(-13, -26, 9, [&](Vec3 p) {
      if (rnd.Next() < 0.6f) {
        const float yaw = Yaw();
        Add("scenery/cactus", {"foliage"}, p, Size(0.8f, 1.3f), yaw);
      } else {
        const float yaw = Yaw();
        const Vec3 size = Size(0.6f, 1.6f);
        Add(rnd.Next() < 0.5f ? "scenery/rock" : "scenery/rock2", {"stone"}, p, size, yaw);
      }
    });
    Row(-40, -95, 28, [&](Vec3 p) {
      if (rnd.Next() < 0.7f) {
        const float yaw = Yaw(-20, 20);
        Add("scenery/dune", {"ground"}, p, Size(12, 20, 4, 8, 18, 30), yaw);
      } else {
        const float yaw = Yaw();
        Add("scenery/mesa", {"stone"}, p, Size(8, 14, 8, 14, 8, 14), yaw);
      }
    });
    Row(-170, -260, 55, [&](Vec3 p) {
      const float yaw = Yaw();
      Add("scenery/mesa", {"far"}, p, Size(30, 50, 22, 42, 30, 50), yaw);
    });
  }

  void Mountain() {
    Row(-12, -30, 10, [&](Vec3 p) {
      if (rnd.Next() < 0.75f) {
        const float yaw = Yaw();
        Add("scenery/pine", {"trunk", "foliage"}, p, Size(0.7f, 1.3f), yaw);
      } else {
        const float yaw = Yaw();
        Add("scenery/rock", {"stone"}, p, Size(0.8f, 2.0f), yaw);
      }
    });
    Row(-40, -90, 14, [&](Vec3 p) {
      const float yaw = Yaw();
      Add("scenery/pine_far", {"trunk", "foliage"}, p, Size(1.0f, 1.6f), yaw);
    });
    Row(-140, -240, 45, [&](Vec3 p) {
      const float w = rnd.Range(40, 70);
      const float yaw = Yaw();
      const float depth = w * rnd.Range(0.8f, 1.2f);
      const float height = rnd.Range(0.9f, 1.5f) * w;
      Add("scenery/peak_far", {"far", "snowcap"}, p, Vec3(w, height, depth), yaw);
    });
  }

  void Impossible() {
    auto height = [&] { return rnd.Range(area.trackMinY - 14, area.trackMaxY + 16); };
    Row(-14, -24, 16, [&](Vec3 p) {
      p.y = height();
      const float yaw = Yaw();
      Add("scenery/crystal", {"foliage"}, p, Size(0.8f, 1.6f), yaw);
    });
    Row(-35, -90, 24, [&](Vec3 p) {
      p.y = height();
      if (rnd.Next() < 0.75f) {
        const float yaw = Yaw();
        Add("scenery/floater", {"stone", "foliage"}, p, Size(1.5f, 3.0f), yaw);
      } else {
        const float yaw = Yaw();
        Add("scenery/ruin", {"far"}, p, Size(1.5f, 2.5f), yaw);
      }
    });
    Row(-150, -250, 60, [&](Vec3 p) {
      p.y = rnd.Range(area.trackMinY - 30, area.trackMaxY + 50);
      const float yaw = Yaw();
      Add("scenery/floater", {"far", "foliage"}, p, Size(8, 14), yaw);
    });
  }

  // Palms on an islet of size `s`, standing `rise` up, spread over (x, z) from its middle.
  void Palms(Vec3 islet, float s, int count, float rise, float x, float z, float from, float to) {
    for (int k = 0; k < count; ++k) {
      const float dz = rnd.Range(-z, z) * s;
      const float dx = rnd.Range(-x, x) * s;
      const float yaw = Yaw();
      Add("scenery/palm", {"trunk", "foliage"}, islet + Vec3(dx, rise, dz), Size(from, to), yaw);
    }
  }

  void Island() {
    Row(-16, -30, 20, [&](Vec3 p) {
      const float s = rnd.Range(1.0f, 1.6f);
      const float yaw = Yaw();
      Add("scenery/islet", {"ground"}, p, Vec3(s * 1.2f, s * 0.8f, s * 1.4f), yaw);
      Palms(p, s, 1 + rnd.Pick(3), 0.7f * s * 0.8f, 1.6f, 2.0f, 0.8f, 1.2f);
      if (rnd.Next() < 0.5f) {
        const float rockYaw = Yaw();
        Add("scenery/rock2", {"stone"}, p + Vec3(2.5f * s, 0, -1.5f * s), Size(0.5f, 1.0f),
            rockYaw);
      }
    });
    Row(-45, -100, 40, [&](Vec3 p) {
      const float s = rnd.Range(2.5f, 4.0f);
      const float yaw = Yaw();
      Add("scenery/islet", {"ground"}, p, Vec3(s * 1.5f, s * 0.6f, s * 2.0f), yaw);
      Palms(p, s, 3, 0.5f * s * 0.6f, 2.0f, 3.0f, 1.0f, 1.4f);
    });
    Row(-170, -260, 70, [&](Vec3 p) {
      const float w = rnd.Range(35, 60);
      const float yaw = Yaw();
      const float depth = w * rnd.Range(1.0f, 1.6f);
      const float height = rnd.Range(0.35f, 0.6f) * w;
      Add("scenery/hill", {"far"}, p + Vec3(0, -2, 0), Vec3(w, height, depth), yaw);
    });
  }
};

}  // namespace

std::vector<SceneryItem> PlanScenery(const std::string& theme, const SceneryArea& area,
                                     uint32_t seed) {
  SceneryPlanner plan{area, Scatter{seed * 2654435761u + 12345u}, {}};
  if (!area.hasFloor) plan.Floor();
  if (theme == "desert")
    plan.Desert();
  else if (theme == "mountain")
    plan.Mountain();
  else if (theme == "impossible")
    plan.Impossible();
  else
    plan.Island();
  return std::move(plan.out);
}

}  // namespace game
