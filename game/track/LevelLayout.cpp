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

Placement TrackLayout::Finish(const LevelFile& file) const {
  if (file.finish) return *file.finish;
  Placement p;
  p.atZ = endZ - 8;
  return p;
}

namespace {

// One piece as it is laid: where it starts, and where its length and rise take it.
struct PieceRun {
  const PieceDef& p;
  int index;
  float z, y;    // its start
  float z1, y1;  // its start moved by its length and rise
};

// A block of the piece whose top face runs from (z0, y0) to (z1, y1).
TrackBlock Slab(const PieceRun& r, float z0, float y0, float z1, float y1, float extend = 0) {
  const PieceDef& p = r.p;
  TrackBlock b;
  b.name = p.name;
  b.piece = r.index;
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

// One slab from start to end: flat, ramp, kicker, pad (a flat piece may rise too: then it
// is a ramp by another look).
void LaySlope(const PieceRun& r, TrackLayout& L) {
  L.blocks.push_back(Slab(r, r.z, r.y, r.z1, r.y1));
  L.surface.push_back({r.z1, r.y1});
}

void LayGap(const PieceRun& r, TrackLayout& L) {
  L.surface.push_back({r.z1, r.y1});
}

void LaySteps(const PieceRun& r, TrackLayout& L) {
  const PieceDef& p = r.p;
  const float step = p.length / p.count;
  for (int k = 0; k < p.count; ++k) {
    const float sy = r.y + p.rise * float(k + 1) / float(p.count);
    const float sz = r.z + step * k;
    TrackBlock b = Slab(r, sz, sy, sz + step, sy);
    // Steps reach down to the base, so they read as solid stairs.
    const float depth = std::abs(sy - std::min(r.y, r.y1)) + p.thickness;
    b.size.y = depth;
    b.center.y = sy - depth / 2;
    L.blocks.push_back(b);
    L.surface.push_back({sz, sy});
    L.surface.push_back({sz + step, sy});
  }
}

void LayBridge(const PieceRun& r, TrackLayout& L) {
  const PieceDef& p = r.p;
  const float seg = p.length / p.count;
  // The blocks meet edge to edge, so wheels roll across; the builder draws the gaps.
  for (int k = 0; k < p.count; ++k) {
    const float a = r.z + seg * k, b = a + seg;
    const float ya = r.y + p.rise * k / p.count, yb = r.y + p.rise * (k + 1) / p.count;
    L.blocks.push_back(Slab(r, a, ya, b, yb));
  }
  L.surface.push_back({r.z1, r.y1});
}

// A launch that bends up from flat to its angle, one slab per step of the bend.
void LayCurve(const PieceRun& r, TrackLayout& L) {
  const PieceDef& p = r.p;
  const float dz = p.length / p.count;
  float zz = r.z, yy = r.y;
  for (int k = 0; k < p.count; ++k) {
    const float dy = dz * std::tan(p.angle * float(k + 0.5f) / float(p.count) * eng::kDegToRad);
    L.blocks.push_back(Slab(r, zz, yy, zz + dz, yy + dy, 0.08f));
    zz += dz;
    yy += dy;
    L.surface.push_back({zz, yy});
  }
}

// The track falls away at the piece's start and goes on lower down.
void LayDrop(const PieceRun& r, TrackLayout& L) {
  L.surface.push_back({r.z, r.y1});
  L.blocks.push_back(Slab(r, r.z, r.y1, r.z1, r.y1));
  L.surface.push_back({r.z1, r.y1});
}

// A platform at the near side's height that rises (or sinks) to the far side's and back on
// its own clock: a car that comes while it is away falls into the shaft.
void LayElevator(const PieceRun& r, TrackLayout& L) {
  const PieceDef& p = r.p;
  TrackBlock b = Slab(r, r.z, r.y, r.z1, r.y);
  b.motion = Shuttle({0, p.rise, 0}, p.period, p.pause);
  L.blocks.push_back(b);
  L.surface.push_back({r.z1, r.y});
  L.surface.push_back({r.z1, r.y1});
}

// A flat piece with a wall across it half way that sinks through it and rises again.
void LayGate(const PieceRun& r, TrackLayout& L) {
  const PieceDef& p = r.p;
  L.blocks.push_back(Slab(r, r.z, r.y, r.z1, r.y1));
  TrackBlock w;
  w.name = p.name;
  w.piece = r.index;
  w.kind = p.kind;
  w.look = "wood";
  w.wall = true;
  w.size = {p.width, p.height, 0.8f};
  w.center = {0, (r.y + r.y1) / 2 + p.height / 2, (r.z + r.z1) / 2};
  w.motion = Shuttle({0, -(p.height + p.thickness + 0.3f), 0}, p.period, p.pause);
  L.blocks.push_back(w);
  L.surface.push_back({r.z1, r.y1});
}

// `n` slabs `seg` long whose top follows height(k) at their k-th edge.
template <class Height>
void LayContour(const PieceRun& r, TrackLayout& L, int n, float seg, Height height) {
  for (int k = 0; k < n; ++k) {
    L.blocks.push_back(
        Slab(r, r.z + seg * k, height(k), r.z + seg * (k + 1), height(k + 1), 0.08f));
    L.surface.push_back({r.z + seg * (k + 1), height(k + 1)});
  }
}

// A hump of height `rise` that ends where it began, in `count` slabs.
void LayHill(const PieceRun& r, TrackLayout& L) {
  const PieceDef& p = r.p;
  LayContour(r, L, p.count, p.length / p.count, [&](int k) {
    return r.y + p.rise * std::sin(3.14159265f * float(k) / float(p.count));
  });
}

// A washboard of `count` humps `rise` high: taken fast it throws the car about.
void LayBumps(const PieceRun& r, TrackLayout& L) {
  const PieceDef& p = r.p;
  constexpr int kSlabs = 4;  // to a hump
  LayContour(r, L, p.count * kSlabs, p.length / float(p.count * kSlabs), [&](int k) {
    return r.y + p.rise * std::sin(3.14159265f * float(k % kSlabs) / float(kSlabs));
  });
}

// The piece's blocks, and the surface from its start (already in place) to its end.
void LayPiece(const PieceRun& r, TrackLayout& L) {
  switch (r.p.kind) {
    case PieceKind::flat:
    case PieceKind::ramp:
    case PieceKind::kicker:
    case PieceKind::pad:
      return LaySlope(r, L);
    case PieceKind::gap:
      return LayGap(r, L);
    case PieceKind::steps:
      return LaySteps(r, L);
    case PieceKind::bridge:
      return LayBridge(r, L);
    case PieceKind::hill:
      return LayHill(r, L);
    case PieceKind::curve:
      return LayCurve(r, L);
    case PieceKind::drop:
      return LayDrop(r, L);
    case PieceKind::elevator:
      return LayElevator(r, L);
    case PieceKind::gate:
      return LayGate(r, L);
    case PieceKind::bumps:
      return LayBumps(r, L);
  }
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

// The pieces end to end from (0, 0), each starting where the one before it ended.
TrackLayout LayOut(const LevelFile& file) {
  TrackLayout L;
  float z = 0, y = 0;
  L.surface.push_back({z, y});
  for (std::size_t i = 0; i < file.pieces.size(); ++i) {
    const PieceDef& p = file.pieces[i];
    const PieceRun run{p, int(i), z, y, z + p.length, y + p.rise};
    L.pieceStart.push_back(z);
    LayPiece(run, L);
    L.pieceEnd.push_back(run.z1);
    // A level piece (a hill, bumps) ends at its start height; its rise is how high (or, when
    // below 0, how deep) it goes between.
    const bool level = PieceKindOf(p.kind).level;
    z = run.z1;
    y = level ? run.y : run.y1;
    L.minY = std::min(L.minY, level ? y + std::min(0.0f, p.rise) : y);
    L.maxY = std::max(L.maxY, level ? y + std::max(0.0f, p.rise) : y);
  }
  L.endZ = z;
  return L;
}

}  // namespace game
