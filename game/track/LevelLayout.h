#pragma once
// The track laid out from a level file: every block the pieces make, the height of the
// driven surface along the track, and where a placement resolves to. It builds no objects;
// LevelBuilder.h does.

#include <vector>

#include "engine/core/Math.h"
#include "game/track/LevelFile.h"

namespace game {

// One object of the laid-out track (a piece makes one or several).
struct TrackBlock {
  std::string name;  // the piece's name (shared by all blocks of that piece)
  int piece = 0;     // index in LevelFile::pieces
  PieceKind kind = PieceKind::flat;
  eng::Vec3 center{0};  // level space
  float pitch = 0;      // degrees about +X (negative tips the front up)
  eng::Vec3 size{1};
  std::string look;
  MotionDef motion;   // elevator platforms and gate walls move on their own clock
  bool wall = false;  // a gate's wall: a solid prop standing on the track, not the track
};

// The laid-out level: every block of the track and the height of its surface.
struct TrackLayout {
  std::vector<TrackBlock> blocks;
  std::vector<eng::Vec2> surface;           // (z, y) points of the driven surface, z rising
  std::vector<float> pieceStart, pieceEnd;  // z of each piece
  float minY = 0, maxY = 0, endZ = 0;
  float SurfaceY(float z) const;
  // Resolves a placement to a level-space point (z, surface y + up or y).
  eng::Vec3 Resolve(const Placement& p, const LevelFile& file) const;
  float ResolveZ(const Placement& p, const LevelFile& file) const;
  // Where the finish stands: the file's placement, else 8 units before the end of the track.
  Placement Finish(const LevelFile& file) const;
};
TrackLayout LayOut(const LevelFile& file);

}  // namespace game
