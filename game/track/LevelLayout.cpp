#include "game/track/LevelLayout.h"

#include <algorithm>
#include <cmath>

namespace game {

float TrackLayout::SurfaceY(float z) const {
  if (surface.empty()) return 0;
  if (z <= surface.front().x) return surface.front().y;
  if (z >= surface.back().x) return surface.back().y;
  // The last point at or before z (a step has two points at one z: take the upper side's end).
  auto it = std::upper_bound(surface.begin(), surface.end(), z,
                             [](float v, const eng::Vec2& p) { return v < p.x; });
  const eng::Vec2 b = *it;
  const eng::Vec2 a = *(it - 1);
  if (b.x - a.x < 1e-5f) return b.y;
  return a.y + (b.y - a.y) * (z - a.x) / (b.x - a.x);
}

float TrackLayout::ResolveZ(const Placement& p, const LevelFile& file) const {
  float z = p.atZ;
  if (!p.atPiece.empty()) {
    for (std::size_t i = 0; i < file.pieces.size(); ++i)
      if (file.pieces[i].name == p.atPiece) {
        z = p.atEnd ? pieceEnd[i] : pieceStart[i];
        if (!p.atEnd) break;  // the end of a named group is its last piece's end
      }
  }
  return z + p.offset;
}

eng::Vec3 TrackLayout::Resolve(const Placement& p, const LevelFile& file) const {
  const float z = ResolveZ(p, file);
  const float y = p.y ? *p.y : SurfaceY(z) + p.up;
  return {p.x, y, z};
}

namespace {

// A block whose top face runs from (z0, y0) to (z1, y1).
TrackBlock Slab(const PieceDef& p, int index, float z0, float y0, float z1, float y1,
                float extend) {
  TrackBlock b;
  b.name = p.name;
  b.piece = index;
  b.kind = p.kind;
  b.look = p.look;
  const float dz = z1 - z0, dy = y1 - y0;
  const float len = std::sqrt(dz * dz + dy * dy) + extend;
  const float angle = std::atan2(dy, dz);  // radians, up positive
  b.pitch = -angle * eng::kRadToDeg;       // a positive pitch tips the front down
  b.size = {p.width, p.thickness, len};
  // The centre sits half a thickness below the top face's middle, along the block's up.
  const eng::Vec3 up(0, std::cos(angle), -std::sin(angle));
  b.center = eng::Vec3(0, (y0 + y1) / 2, (z0 + z1) / 2) - up * (p.thickness / 2);
  return b;
}

// A motion back and forth between the object's place and `to`, holding `pause` at each end.
MotionDef Shuttle(eng::Vec3 to, float period, float pause) {
  MotionDef m;
  m.move = true;
  m.to = to;
  m.time = period;
  m.loop = "pingPong";
  m.pause = pause;
  return m;
}

}  // namespace

float CurveRise(float length, float angle, int count) {
  float rise = 0;
  const float dz = length / float(std::max(1, count));
  for (int k = 0; k < count; ++k)
    rise += dz * std::tan(angle * float(k + 0.5f) / float(count) * eng::kDegToRad);
  return rise;
}

float PadRise(float length, float angle) {
  return length * std::tan(angle * eng::kDegToRad);
}

TrackLayout LayOut(const LevelFile& file) {
  TrackLayout L;
  float z = 0, y = 0;
  L.surface.push_back({z, y});
  L.minY = L.maxY = 0;
  for (std::size_t i = 0; i < file.pieces.size(); ++i) {
    const PieceDef& p = file.pieces[i];
    const int idx = int(i);
    L.pieceStart.push_back(z);
    const float z1 = z + p.length, y1 = y + p.rise;
    switch (p.kind) {
      case PieceKind::flat:
      case PieceKind::ramp:
      case PieceKind::kicker:
        // Flat pieces may rise too: then they are ramps by another look.
        L.blocks.push_back(Slab(p, idx, z, y, z1, y1, 0));
        L.surface.push_back({z1, y1});
        break;
      case PieceKind::gap:
        L.surface.push_back({z1, y1});
        break;
      case PieceKind::steps: {
        const float step = p.length / p.count;
        for (int k = 0; k < p.count; ++k) {
          const float sy = y + p.rise * float(k + 1) / float(p.count);
          const float sz = z + step * k;
          TrackBlock b = Slab(p, idx, sz, sy, sz + step, sy, 0);
          // Steps reach down to the base, so they read as solid stairs.
          const float depth = std::abs(sy - std::min(y, y1)) + p.thickness;
          b.size.y = depth;
          b.center.y = sy - depth / 2;
          L.blocks.push_back(b);
          L.surface.push_back({sz, sy});
          L.surface.push_back({sz + step, sy});
        }
        break;
      }
      case PieceKind::bridge: {
        const float seg = p.length / p.count;
        // The blocks meet edge to edge, so wheels roll across; the builder draws the gaps.
        for (int k = 0; k < p.count; ++k) {
          const float a = z + seg * k, b = a + seg;
          const float ya = y + p.rise * k / p.count, yb = y + p.rise * (k + 1) / p.count;
          L.blocks.push_back(Slab(p, idx, a, ya, b, yb, 0));
        }
        L.surface.push_back({z1, y1});
        break;
      }
      case PieceKind::curve: {
        // A launch that bends up from flat to its angle, one slab per step of the bend.
        const float dz = p.length / p.count;
        float zz = z, yy = y;
        for (int k = 0; k < p.count; ++k) {
          const float dy =
              dz * std::tan(p.angle * float(k + 0.5f) / float(p.count) * eng::kDegToRad);
          L.blocks.push_back(Slab(p, idx, zz, yy, zz + dz, yy + dy, 0.08f));
          zz += dz;
          yy += dy;
          L.surface.push_back({zz, yy});
        }
        break;
      }
      case PieceKind::drop:
        // The track falls away at the piece's start and goes on lower down.
        L.surface.push_back({z, y1});
        L.blocks.push_back(Slab(p, idx, z, y1, z1, y1, 0));
        L.surface.push_back({z1, y1});
        break;
      case PieceKind::elevator: {
        // A platform at the near side's height that rises (or sinks) to the far side's and
        // back on its own clock: a car that comes while it is away falls into the shaft.
        TrackBlock b = Slab(p, idx, z, y, z1, y, 0);
        b.motion = Shuttle({0, p.rise, 0}, p.period, p.pause);
        L.blocks.push_back(b);
        L.surface.push_back({z1, y});
        L.surface.push_back({z1, y1});
        break;
      }
      case PieceKind::gate: {
        // A flat piece with a wall across it half way that sinks through it and rises again.
        L.blocks.push_back(Slab(p, idx, z, y, z1, y1, 0));
        TrackBlock w;
        w.name = p.name;
        w.piece = idx;
        w.kind = p.kind;
        w.look = "wood";
        w.wall = true;
        w.size = {p.width, p.height, 0.8f};
        w.center = {0, (y + y1) / 2 + p.height / 2, (z + z1) / 2};
        w.motion = Shuttle({0, -(p.height + p.thickness + 0.3f), 0}, p.period, p.pause);
        L.blocks.push_back(w);
        L.surface.push_back({z1, y1});
        break;
      }
      case PieceKind::bumps: {
        // A washboard of `count` humps `rise` high: taken fast it throws the car about.
        constexpr int kSlabs = 4;
        const float seg = p.length / float(p.count * kSlabs);
        auto h = [&](int k) {
          return y + p.rise * std::sin(3.14159265f * float(k % kSlabs) / float(kSlabs));
        };
        for (int k = 0; k < p.count * kSlabs; ++k) {
          L.blocks.push_back(Slab(p, idx, z + seg * k, h(k), z + seg * (k + 1), h(k + 1), 0.08f));
          L.surface.push_back({z + seg * (k + 1), h(k + 1)});
        }
        L.pieceEnd.push_back(z1);
        z = z1;  // y unchanged
        L.minY = std::min(L.minY, y);
        L.maxY = std::max(L.maxY, y + std::max(0.0f, p.rise));
        continue;
      }
      case PieceKind::pad:
        L.blocks.push_back(Slab(p, idx, z, y, z1, y1, 0));
        L.surface.push_back({z1, y1});
        break;
      case PieceKind::hill: {
        // A hump of height `rise` that ends where it began, in `count` slabs.
        auto h = [&](int k) {
          return y + p.rise * std::sin(3.14159265f * float(k) / float(p.count));
        };
        const float seg = p.length / p.count;
        for (int k = 0; k < p.count; ++k) {
          L.blocks.push_back(Slab(p, idx, z + seg * k, h(k), z + seg * (k + 1), h(k + 1), 0.08f));
          L.surface.push_back({z + seg * (k + 1), h(k + 1)});
        }
        L.pieceEnd.push_back(z1);
        z = z1;  // y unchanged
        L.minY = std::min(L.minY, y);
        L.maxY = std::max(L.maxY, y + std::max(0.0f, p.rise));
        continue;
      }
    }
    L.pieceEnd.push_back(z1);
    z = z1;
    y = y1;
    L.minY = std::min(L.minY, y);
    L.maxY = std::max(L.maxY, y);
  }
  L.endZ = z;
  return L;
}

}  // namespace game
