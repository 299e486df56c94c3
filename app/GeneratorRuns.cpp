#include "app/GeneratorRuns.h"

#include <cstdio>

#include "app/DailyRuns.h"

#include "game/replay/LevelSession.h"
#include "game/track/LevelGenerator.h"

namespace app {
namespace {

int RunGenerate(const Options& o) {
  game::PlayTarget target;
  std::string error;
  if (!game::ParsePlayTarget(o.generate, target, error) || !target.file.empty()) {
    std::fprintf(stderr, "skystunt: --generate: %s\n",
                 error.empty() ? ("a generated level is MODE:NN, got '" + o.generate + "'").c_str()
                               : error.c_str());
    return 2;
  }
  game::LevelRecipe recipe;
  recipe.mode = target.mode;
  recipe.number = target.level;
  recipe.seed = o.seed.value_or(1);
  recipe.countdown = !o.noCountdown;
  if (!o.par.empty()) {
    double par = 0;
    if (!game::ParseDecimal(o.par, par) || par <= 0 || par > 10000) {
      std::fprintf(stderr, "skystunt: --par needs a time in seconds such as 14.25, got '%s'\n",
                   o.par.c_str());
      return 2;
    }
    recipe.par = par;
  }
  // A level number: 1..99, or 0 as well where `zero` allows it.
  auto number = [](const std::string& text, const char* name, bool zero, std::optional<int>& into) {
    if (text.empty()) return true;
    double n = 0;
    if (!game::ParseDecimal(text, n) || n < (zero ? 0 : 1) || n > 99 || n != int(n)) {
      std::fprintf(stderr, "skystunt: --%s needs a level number 1..99%s, got '%s'\n", name,
                   zero ? " or 0" : "", text.c_str());
      return false;
    }
    into = int(n);
    return true;
  };
  if (!number(o.place, "place", false, recipe.place) ||
      !number(o.lesson, "lesson", true, recipe.lesson))
    return 2;
  if (!o.difficulty.empty()) {
    double d = -1;
    if (!game::ParseDecimal(o.difficulty, d) || d < 0 || d > 1) {
      std::fprintf(stderr, "skystunt: --difficulty needs a number from 0 to 1, got '%s'\n",
                   o.difficulty.c_str());
      return 2;
    }
    recipe.difficulty = d;
  }
  const std::string text = game::GenerateLevelFile(recipe, error);
  if (text.empty()) {
    std::fprintf(stderr, "skystunt: --generate %s: %s\n", o.generate.c_str(), error.c_str());
    return 2;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

bool IsGeneratorRun(const Options& o) {
  return !o.generate.empty() || !o.daily.empty();
}

int RunGeneratorRun(const Options& o) {
  return o.generate.empty() ? RunDaily(o) : RunGenerate(o);
}

}  // namespace app
