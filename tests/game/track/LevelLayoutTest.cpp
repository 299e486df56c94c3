// The track laid out from a level file: pieces end to end, the driven surface, placements,
// and the pieces that move on their own clock.
#include <gtest/gtest.h>

#include <cmath>

#include "game/track/LevelFile.h"
#include "game/track/LevelLayout.h"

namespace game {
namespace {

TEST(LevelLayout, PiecesLieEndToEndAndRepeatsAreWrittenOnce) {
  LevelFile f;
  std::vector<std::string> faults;
  ASSERT_TRUE(ParseLevel(R"({"theme": "island", "level": {},
    "define": {"hop": [{"kicker": 4, "rise": 1}, {"gap": 6, "rise": -1}]},
    "track": [{"flat": 10, "name": "a"}, {"ramp": 8, "rise": 2}, {"use": "hop", "repeat": 2, "name": "hops"},
              {"steps": 6, "count": 3, "rise": 3}, {"bridge": 10, "count": 5}, {"hill": 12, "rise": 2}, {"flat": 5}]})",
                         "x", f, faults))
      << faults[0];
  ASSERT_EQ(f.pieces.size(), 10u);  // the hop twice: four pieces
  EXPECT_EQ(f.pieces[2].name, "hops") << "a used list's pieces take the entry's name";
  TrackLayout L = LayOut(f);
  struct Row {
    int piece;
    float startZ, endZ;
  } rows[] = {{0, 0, 10},  {1, 10, 18}, {2, 18, 22}, {3, 22, 28}, {4, 28, 32},
              {5, 32, 38}, {6, 38, 44}, {7, 44, 54}, {8, 54, 66}, {9, 66, 71}};
  for (auto& r : rows) {
    EXPECT_FLOAT_EQ(L.pieceStart[r.piece], r.startZ) << r.piece;
    EXPECT_FLOAT_EQ(L.pieceEnd[r.piece], r.endZ) << r.piece;
  }
  EXPECT_FLOAT_EQ(L.SurfaceY(10), 0);
  EXPECT_FLOAT_EQ(L.SurfaceY(14), 1) << "half way up the ramp";
  EXPECT_FLOAT_EQ(L.SurfaceY(22), 3) << "kicker lip";
  EXPECT_FLOAT_EQ(L.SurfaceY(43.9f), 5) << "top step";
  EXPECT_FLOAT_EQ(L.SurfaceY(35), 2.5f) << "over the second gap, falling to its far side";
  EXPECT_NEAR(L.SurfaceY(60), 7, 1e-3) << "hill top, 2 above the run";
  EXPECT_FLOAT_EQ(L.SurfaceY(70), 5) << "after the hill, back at its base";
  // 1 + 1 + (1 + 1) + 3 steps + 5 blocks + 8 hill slabs + 1: gaps build nothing.
  EXPECT_EQ(L.blocks.size(), 21u);
  // The ramp's top face runs from (10, 0) to (18, 2).
  const TrackBlock& ramp = L.blocks[1];
  EXPECT_NEAR(ramp.pitch, -std::atan2(2.0f, 8.0f) * 57.2958f, 1e-3) << "front tipped up";
  EXPECT_NEAR(ramp.size.z, std::sqrt(68.0f), 1e-4);
  EXPECT_NEAR(ramp.center.y + std::cos(std::atan2(2.0f, 8.0f)) * 0.5f, 1, 1e-4)
      << "top face through the middle";

  Placement p;
  p.atPiece = "hops";
  p.atEnd = true;
  p.offset = -1;
  EXPECT_FLOAT_EQ(L.ResolveZ(p, f), 37) << "the end of a named group is its last piece's end";
  p.atEnd = false;
  EXPECT_FLOAT_EQ(L.ResolveZ(p, f), 17);
  EXPECT_FLOAT_EQ(L.ResolveZ(L.Finish(f), f), 63) << "no finish given: 8 before the end";
  f.finish = p;
  EXPECT_FLOAT_EQ(L.ResolveZ(L.Finish(f), f), 17) << "the file's own finish";
}

TEST(LevelLayout, NewPieceKindsLayTheirSurfaceAndMoveOnTheirOwnClock) {
  LevelFile f;
  std::vector<std::string> faults;
  ASSERT_TRUE(ParseLevel(R"({"theme": "island", "level": {}, "track": [
      {"flat": 10}, {"curve": 12, "angle": 30, "count": 6}, {"gap": 10, "rise": -4},
      {"pad": 10, "angle": -20}, {"drop": 20, "rise": -6}, {"elevator": 10, "rise": 3, "period": 2, "pause": 1},
      {"gate": 12, "height": 3}, {"bumps": 16, "rise": 0.5, "count": 4}, {"flat": 10}]})",
                         "x", f, faults))
      << faults[0];
  const TrackLayout L = LayOut(f);
  // The curve: six slabs, each steeper than the last, ending at 30 degrees' worth of rise.
  const float curveRise = CurveRise(12, 30, 6);
  EXPECT_NEAR(L.SurfaceY(22), curveRise, 1e-4);
  for (int k = 1; k < 6; ++k) EXPECT_LT(L.blocks[1 + k].pitch, L.blocks[k].pitch) << "slab " << k;
  EXPECT_NEAR(L.blocks[6].pitch, -27.5f, 0.1f) << "the lip's slab is at the bend's last step";
  // The pad: 10 long at -20 degrees, after the gap's 4 down.
  const float top = curveRise - 4 - 10 * std::tan(20 * 3.14159265f / 180);
  EXPECT_NEAR(L.SurfaceY(41.99f), top, 1e-2);
  // The drop: straight down at its start, then flat.
  EXPECT_NEAR(L.SurfaceY(42.01f), top - 6, 1e-4);
  EXPECT_NEAR(L.SurfaceY(61.9f), top - 6, 1e-4);
  // The elevator: a platform at the near side that goes up 3 and back, the far side 3 higher.
  const TrackBlock* lift = nullptr;
  const TrackBlock* wall = nullptr;
  for (const TrackBlock& b : L.blocks) {
    if (b.kind == PieceKind::elevator) lift = &b;
    if (b.wall) wall = &b;
  }
  ASSERT_TRUE(lift && wall);
  EXPECT_NEAR(lift->center.y + 0.5f, top - 6, 1e-4) << "starts level with the near side";
  EXPECT_TRUE(lift->motion.move);
  EXPECT_EQ(lift->motion.to, eng::Vec3(0, 3, 0));
  EXPECT_EQ(lift->motion.loop, "pingPong");
  EXPECT_FLOAT_EQ(lift->motion.time, 2);
  EXPECT_FLOAT_EQ(lift->motion.pause, 1);
  EXPECT_NEAR(L.SurfaceY(72.5f), top - 3, 1e-4);
  // The gate: a 3-high wall half way along that sinks below the surface.
  EXPECT_NEAR(wall->center.z, 78, 1e-4);
  EXPECT_NEAR(wall->center.y - 1.5f, top - 3, 1e-4) << "standing on the surface";
  EXPECT_LT(wall->center.y + 1.5f + wall->motion.to.y, top - 3) << "its top goes under the surface";
  // The bumps: four humps half a unit high, ending where they began.
  EXPECT_NEAR(L.SurfaceY(86), top - 3 + 0.5f, 1e-3) << "the top of the first hump";
  EXPECT_NEAR(L.SurfaceY(88), top - 3, 1e-3) << "between humps";
  EXPECT_NEAR(L.SurfaceY(100), top - 3, 1e-3);
  EXPECT_FLOAT_EQ(L.endZ, 110);
}

// The track's height bounds place the dead zone and frame the thumbnail: every point of the
// surface lies within them, also where a level piece dips below its start.
TEST(LevelLayout, TheHeightBoundsHoldTheWholeSurface) {
  const char* tracks[] = {
      R"([{"flat": 10}, {"hill": 12, "rise": -3}, {"flat": 10}])",  // a valley
      R"([{"flat": 10}, {"bumps": 12, "rise": -0.5, "count": 3}, {"flat": 10}])",
      R"([{"flat": 10}, {"hill": 12, "rise": 4, "count": 7}, {"steps": 6, "rise": -5}])",
      R"([{"ramp": 10, "rise": 3}, {"drop": 10, "rise": -9}, {"elevator": 10, "rise": 2}])",
  };
  for (const char* track : tracks) {
    SCOPED_TRACE(track);
    LevelFile f;
    std::vector<std::string> faults;
    ASSERT_TRUE(ParseLevel(
        std::string(R"({"theme": "island", "level": {}, "track": )") + track + "}", "x", f, faults))
        << faults[0];
    const TrackLayout L = LayOut(f);
    float lowest = 0, highest = 0;
    for (const eng::Vec2& s : L.surface) {
      lowest = std::min(lowest, s.y);
      highest = std::max(highest, s.y);
    }
    EXPECT_LE(L.minY, lowest + 1e-4f);
    EXPECT_GE(L.maxY, highest - 1e-4f);
    EXPECT_GT(L.minY, lowest - 0.5f) << "the bounds are the surface's, not far beyond it";
    EXPECT_LT(L.maxY, highest + 0.5f);
  }
}

// The table of kinds and the layout agree: each kind, given only its length, is read with
// its defaults, lies from the end of the flat before it, ends as high as its row says and
// is drawn with its row's look.
TEST(LevelLayout, EveryKindLaysOutWithTheDefaultsOfItsRow) {
  for (const PieceKindDef& k : kPieceKinds) {
    SCOPED_TRACE(k.name);
    LevelFile f;
    std::vector<std::string> faults;
    const std::string text =
        std::string(R"({"theme": "island", "level": {}, "track": [{"flat": 10}, {")") + k.name +
        R"(": 12}, {"flat": 10}]})";
    ASSERT_TRUE(ParseLevel(text, "x", f, faults)) << faults[0];
    const PieceDef& p = f.pieces[1];
    EXPECT_EQ(p.kind, k.kind);
    const TrackLayout L = LayOut(f);
    EXPECT_FLOAT_EQ(L.pieceStart[1], 10);
    EXPECT_FLOAT_EQ(L.pieceEnd[1], 22);
    const float rise = k.level ? 0 : k.riseOfAngle ? k.riseOfAngle(12, k.angle, k.count) : k.rise;
    EXPECT_NEAR(L.SurfaceY(22.01f), rise, 1e-4) << "the next piece starts where it ends";
    int blocks = 0;
    for (const TrackBlock& b : L.blocks)
      if (b.piece == 1 && !b.wall) {
        ++blocks;
        EXPECT_EQ(b.look, k.look);
      }
    EXPECT_EQ(blocks == 0, k.hollow) << "a hollow kind builds nothing, any other kind its surface";
  }
}

}  // namespace
}  // namespace game
