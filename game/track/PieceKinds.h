#pragma once
// Every kind of track piece, once: its name in a level file, its defaults, the fields it
// takes and what it builds. The level file's reader and checker, the builder, the level
// generator and the tests read this table; how a kind lies on the track is LayOut's
// (LevelLayout.cpp). docs/add-a-track-piece-kind.md walks through adding one.

#include <cstddef>
#include <iterator>
#include <string_view>

#include "engine/core/Check.h"

namespace game {

// A row in kPieceKinds below for each, in this order.
enum class PieceKind {
  flat,
  ramp,
  kicker,
  gap,
  steps,
  bridge,
  hill,
  curve,
  drop,
  elevator,
  gate,
  bumps,
  pad
};

// The height a curve of `length` gains while its slope turns from flat to `angle` degrees
// in `count` slabs; a pad's rise from its slope.
float CurveRise(float length, float angle, int count);
float PadRise(float length, float angle);
inline float PadRiseOf(float length, float angle, int /*count*/) {
  return PadRise(length, angle);
}

// Which sign a kind's rise must have.
enum class RiseRule { any, belowZero, notZero };

struct PieceKindDef {
  PieceKind kind;
  const char* name;  // its key in a level file, whose value is the length: {"ramp": 12}
  const char* look;  // the theme look it is drawn with unless the file names one ("": none)
  // Defaults, before the file's own fields.
  float rise = 0;
  int count = 1;  // 0: one block for every 2 units of length
  float angle = 0;
  float period = 2, pause = 1;
  // The fields only some kinds take.
  float minAngle = 0, maxAngle = 0;  // with riseOfAngle: "angle" in this range, and no "rise"
  float (*riseOfAngle)(float length, float angle, int count) = nullptr;
  bool timed = false;   // "period" and "pause": it moves on its own clock
  bool walled = false;  // "height": the wall across it
  // What must hold: the fault reads "a <name> <riseWhy>: its rise is below 0".
  RiseRule riseRule = RiseRule::any;
  const char* riseWhy = "";
  bool notSteep = false;  // its rise at most three times its length
  // What it builds.
  bool level = false;    // ends at its start height: its rise is how high it goes between
  bool hollow = false;   // nothing: no surface for a zone to drive
  bool pillars = true;   // stands on pillars down to the water
  bool oneSlab = false;  // one slab along its length, drawn in tiles (the object estimate)
};

inline constexpr PieceKindDef kPieceKinds[] = {
    {.kind = PieceKind::flat, .name = "flat", .look = "track", .oneSlab = true},
    {.kind = PieceKind::ramp, .name = "ramp", .look = "ramp", .notSteep = true, .oneSlab = true},
    {.kind = PieceKind::kicker,
     .name = "kicker",
     .look = "kicker",
     .rise = 1.5f,
     .notSteep = true,
     .oneSlab = true},
    {.kind = PieceKind::gap, .name = "gap", .look = "", .hollow = true, .pillars = false},
    {.kind = PieceKind::steps, .name = "steps", .look = "steps", .count = 4},
    {.kind = PieceKind::bridge,
     .name = "bridge",
     .look = "bridge",
     .count = 0,
     .notSteep = true,
     .pillars = false},
    {.kind = PieceKind::hill, .name = "hill", .look = "ramp", .count = 8, .level = true},
    {.kind = PieceKind::curve,
     .name = "curve",
     .look = "kicker",
     .count = 6,
     .angle = 30,
     .minAngle = 5,
     .maxAngle = 85,
     .riseOfAngle = CurveRise},
    {.kind = PieceKind::drop,
     .name = "drop",
     .look = "track",
     .rise = -8,
     .riseRule = RiseRule::belowZero,
     .riseWhy = "falls"},
    {.kind = PieceKind::elevator,
     .name = "elevator",
     .look = "mover",
     .rise = 4,
     .period = 2.5f,
     .pause = 1.5f,
     .timed = true,
     .riseRule = RiseRule::notZero,
     .riseWhy = "lifts or lowers",
     .pillars = false},
    {.kind = PieceKind::gate,
     .name = "gate",
     .look = "track",
     .period = 0.8f,
     .pause = 1.6f,
     .timed = true,
     .walled = true},
    {.kind = PieceKind::bumps,
     .name = "bumps",
     .look = "steps",
     .rise = 0.5f,
     .count = 6,
     .level = true},
    {.kind = PieceKind::pad,
     .name = "pad",
     .look = "ramp",
     .angle = -15,
     .minAngle = -60,
     .maxAngle = 60,
     .riseOfAngle = PadRiseOf},
};

constexpr bool PieceKindsInOrder() {
  for (std::size_t i = 0; i < std::size(kPieceKinds); ++i)
    if (int(kPieceKinds[i].kind) != int(i)) return false;
  return true;
}
static_assert(PieceKindsInOrder(), "kPieceKinds lists the kinds in PieceKind's order");

inline const PieceKindDef& PieceKindOf(PieceKind kind) {
  SKY_CHECK(std::size_t(kind) < std::size(kPieceKinds),
            "give the piece kind its row at the end of kPieceKinds (game/track/PieceKinds.h)");
  return kPieceKinds[std::size_t(kind)];
}

// Null for a name no kind has.
inline const PieceKindDef* FindPieceKind(std::string_view name) {
  for (const PieceKindDef& k : kPieceKinds)
    if (name == k.name) return &k;
  return nullptr;
}

}  // namespace game
