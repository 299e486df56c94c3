#pragma once
// LevelGenerator: composes level files from a recipe: a start, a run of the mode's track
// sections in an order drawn from the seed (checkpoints every fourth), a finish, then the
// theme's scenery. The shipped levels (tools/levels/make_levels.py drives it) and the daily
// level are made here. It writes text only; LevelFile reads it and LevelBuilder builds it.
//
// The same recipe gives the same bytes on every machine and build: every draw comes from
// LevelRandom (no library distributions), the arithmetic is plain double with no fused
// multiply-add (the generator's files are compiled with contraction off), and LevelDoc writes
// the numbers.
//
// Adding a piece kind or section: one LevelComposer method (LevelComposer.cpp) writes its
// pieces, volumes, zones and props (the only place they are written), and SectionPool (here)
// offers it to the modes and level numbers that use it. Draws from the composer's random source
// change every level after them, so a new section goes at the end of its pool.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/track/LevelComposer.h"
#include "game/track/LevelDoc.h"
#include "game/track/LevelRandom.h"

namespace game {

struct LevelRecipe {
  std::string mode;           // "island", "desert", "mountain", "impossible": theme and sections
  int number = 1;             // 1..10: how far into the mode (its difficulty)
  std::uint32_t seed = 1;     // picks the order of the sections and the scenery
  bool instruction = true;    // the mode's lesson text for this number, when it has one
  bool countdown = true;      // false: no clock at all (the tuner times the bot without one)
  std::optional<double> par;  // the bot's time on the level: sets the clock's seconds
  bool waits = true;          // the lift and the gate on the way of every level past the lessons
  // The level's place in its mode when it is not `number` (the tuner orders the levels by their
  // measured difficulty): the lesson text and whether a clock runs follow the place.
  std::optional<int> place;
  // Whose lesson text the level shows, by number (0: none): a lesson about a piece goes to the
  // first place whose level has it. Without it, the place's own.
  std::optional<int> lesson;
  // The measured difficulty, 0 (the mode's easiest) .. 1 (its hardest): the rewards follow it.
  // Without it they follow the number.
  std::optional<double> difficulty;
};

// The sections a level of this mode and number draws from, in a fixed order.
std::vector<std::function<void()>> SectionPool(LevelComposer& c, const std::string& mode,
                                               int number, LevelRandom& r);

// The level's document; false with `error` for an unknown mode or a number outside 1..10.
bool ComposeLevel(const LevelRecipe& recipe, LevelDoc& out, std::string& error);
// The level file's text; empty with `error` set on a bad recipe.
std::string GenerateLevelFile(const LevelRecipe& recipe, std::string& error);
// The four modes whose sections the generator knows.
const std::vector<std::string>& GeneratorModes();

}  // namespace game
