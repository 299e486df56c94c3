// The level generator: its random source and number text are fixed to the bit, the shipped
// levels come out of it byte for byte, and whatever it composes reads back as a sound level.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <sstream>

#include "game/track/LevelDoc.h"
#include "game/track/LevelFile.h"
#include "game/track/LevelGenerator.h"

namespace game {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(LevelGenerator, RandomSourceGivesTheKnownDraws) {
  // Reference draws of the 32-bit Mersenne Twister seeded through its array key.
  LevelRandom one(1);
  EXPECT_EQ(one.Uniform(), 0.13436424411240122);
  EXPECT_EQ(one.Next32(), 3639700191u);
  LevelRandom zero(0);
  EXPECT_EQ(zero.Uniform(), 0.8444218515250481);
  // A seed past 32 bits uses both words; Below draws again when the top bits are too big.
  LevelRandom wide((1ull << 40) + 5);
  EXPECT_EQ(wide.Uniform(), 0.5043802970418443);
  const int expected[] = {2, 5, 0, 4, 6, 6, 6, 6};
  for (int e : expected) EXPECT_EQ(wide.Below(7), e);
}

TEST(LevelGenerator, NumbersAreWrittenShortestAndLocaleFree) {
  struct Row {
    double v;
    const char* text;
  } rows[] = {
      {12.0, "12.0"},  // a whole real keeps its point
      {0.35, "0.35"},
      {0.1 + 0.2, "0.30000000000000004"},  // the shortest text that reads back exactly
      {1e-05, "1e-05"},                    // small: exponent form, two digits at least
      {0.0001, "0.0001"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {123456789012345678.0, "1.2345678901234568e+17"},
      {-2.5e-7, "-2.5e-07"},
      {-0.0, "-0.0"},
      {4600.0, "4600.0"},
  };
  for (const Row& r : rows) EXPECT_EQ(FormatReal(r.v), r.text) << r.text;
  LevelDoc d = LevelDoc::Object(
      {{"a", 1}, {"b", LevelDoc::List({2.5, "x\n\"y\"", true})}, {"c", LevelDoc::Object()}});
  d.Set("a", -3);  // in place
  EXPECT_EQ(d.Compact(), R"({"a": -3, "b": [2.5, "x\n\"y\"", true], "c": {}})");
  EXPECT_EQ(LevelDoc("caf\xc3\xa9 \xf0\x9f\x9a\x97").Compact(), R"("caf\u00e9 \ud83d\ude97")");
}

#if defined(__cpp_lib_to_chars)
// The mantissa's digits without leading or trailing zeros.
int SignificantDigits(const std::string& text) {
  std::string sig;
  for (char c : text.substr(0, text.find_first_of("eE")))
    if (c >= '0' && c <= '9') sig += c;
  sig.erase(0, std::min(sig.size(), sig.find_first_not_of('0')));
  while (!sig.empty() && sig.back() == '0') sig.pop_back();
  return int(sig.size());
}

// Where the standard library has the floating-point to_chars, a written number is as short as
// its shortest form and reads back exactly, over doubles of every kind.
TEST(LevelGenerator, NumbersAreAsShortAsTheStandardShortestForm) {
  LevelRandom r(99);
  for (int i = 0; i < 30000; ++i) {
    const std::uint64_t bits = (std::uint64_t(r.Next32()) << 32) | r.Next32();
    double v = 0;
    if (i % 2) {
      std::memcpy(&v, &bits, sizeof v);  // any bit pattern
      if (!std::isfinite(v)) continue;
    } else {
      v = double(std::int64_t(bits % 2000001) - 1000000) / double(1 + bits % 997);  // level-like
    }
    const std::string text = FormatReal(v);
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    char ref[64];
    const std::string shortest(
        ref, std::to_chars(ref, ref + sizeof ref, v, std::chars_format::scientific).ptr);
    ASSERT_EQ(SignificantDigits(text), SignificantDigits(shortest)) << text << " vs " << shortest;
  }
}
#endif

TEST(LevelGenerator, ParsesPlainDecimalsExactly) {
  double v = 0;
  ASSERT_TRUE(ParseDecimal("14.25", v));
  EXPECT_EQ(v, 14.25);
  ASSERT_TRUE(ParseDecimal("33.1", v));
  EXPECT_EQ(v, 33.1);
  ASSERT_TRUE(ParseDecimal("-7", v));
  EXPECT_EQ(v, -7.0);
  for (const char* bad : {"", ".", "1e3", "1,5", "12.3.4", "nan", "1234567890123456"})
    EXPECT_FALSE(ParseDecimal(bad, v)) << bad;
}

// Every shipped level the generator makes, from its seed, par, place, difficulty and lesson
// in tuning.json.
TEST(LevelGenerator, ShippedLevelsComeOutByteForByte) {
  const std::string root = SKY_SOURCE_DIR;
  const nlohmann::json tuning = nlohmann::json::parse(ReadFile(root + "/tools/levels/tuning.json"));
  int checked = 0;
  for (const std::string& mode : GeneratorModes())
    for (int n = 1; n <= 10; ++n) {
      if (mode == "island" && n <= 2) continue;  // written by hand
      char key[32];
      std::snprintf(key, sizeof key, "%s/%02d", mode.c_str(), n);
      if (tuning.contains(key) && tuning[key].value("hand", false)) continue;  // finished by hand
      LevelRecipe recipe;
      recipe.mode = mode;
      recipe.number = n;
      if (tuning.contains(key)) {
        const nlohmann::json& t = tuning[key];
        recipe.seed = t["seed"].get<std::uint32_t>();
        recipe.par = t["time"].get<double>();
        recipe.number = t.value("composedAs", n);
        if (recipe.number != n) recipe.place = n;
        if (t.contains("difficulty")) recipe.difficulty = t["difficulty"].get<double>();
        if (t.contains("lesson")) recipe.lesson = t["lesson"].get<int>();
      }
      std::string error;
      const std::string text = GenerateLevelFile(recipe, error);
      ASSERT_TRUE(error.empty()) << error;
      EXPECT_EQ(text, ReadFile(root + "/content/levels/" + key + ".level.json"))
          << key << " differs from what the generator makes: run tools/levels/make_levels.py";
      ++checked;
    }
  EXPECT_EQ(checked, 34);
}

// The tuner's measured difficulty (tools/levels/tune_levels.py --rank) rises through each mode,
// each mode's last level its hardest, and the modes come in the order they are played. A level
// moved to its place takes that place's lesson, which shifts its start by a few frames against
// the pieces on their own clocks; its run is then measured again, so two neighbours may differ
// by the measure's own spread (64 changes: about a tenth of a bit).
TEST(LevelGenerator, ShippedDifficultyRisesThroughEachModeAndFromModeToMode) {
  const std::string root = SKY_SOURCE_DIR;
  const nlohmann::json tuning = nlohmann::json::parse(ReadFile(root + "/tools/levels/tuning.json"));
  std::map<std::string, double> means;
  for (const std::string& mode : GeneratorModes()) {
    std::vector<double> scores;
    for (int n = 1; n <= 10; ++n) {
      char key[32];
      std::snprintf(key, sizeof key, "%s/%02d", mode.c_str(), n);
      if (!tuning.contains(key)) continue;
      scores.push_back(tuning[key]["score"].get<double>());
      if (scores.size() > 1) {
        EXPECT_GE(scores.back(), scores[scores.size() - 2] - 0.1)
            << key << " is easier than the one before";
      }
    }
    ASSERT_EQ(scores.size(), mode == "island" ? 8u : 10u) << mode;
    EXPECT_EQ(scores.back(), *std::max_element(scores.begin(), scores.end())) << mode;
    means[mode] = std::accumulate(scores.begin(), scores.end(), 0.0) / double(scores.size());
  }
  EXPECT_LT(means["island"], means["desert"]);
  EXPECT_LT(means["desert"], means["mountain"]);
  EXPECT_LT(means["mountain"], means["impossible"]);
}

TEST(LevelGenerator, EveryModeAndNumberMakesASoundLevel) {
  for (const std::string& mode : GeneratorModes())
    for (int n = 1; n <= 10; ++n)
      for (std::uint32_t seed : {3u, 4000000000u}) {
        LevelRecipe recipe;
        recipe.mode = mode;
        recipe.number = n;
        recipe.seed = seed;
        std::string error;
        const std::string text = GenerateLevelFile(recipe, error);
        const std::string label = mode + "/" + std::to_string(n) + " seed " + std::to_string(seed);
        EXPECT_EQ(CheckLevelText(text, label), std::vector<std::string>{}) << label;
        // The same recipe, the same bytes; another seed, another level.
        EXPECT_EQ(GenerateLevelFile(recipe, error), text) << label;
        recipe.seed += 1;
        EXPECT_NE(GenerateLevelFile(recipe, error), text) << label;
      }
}

TEST(LevelGenerator, RecipeChoicesShapeTheLevelAndBadRecipesAreRefused) {
  LevelRecipe r;
  r.mode = "impossible";
  r.number = 1;
  std::string error;
  LevelDoc doc;
  ASSERT_TRUE(ComposeLevel(r, doc, error));
  EXPECT_EQ(doc.Find("level")->Find("countdown")->Find("seconds")->Compact(), "90");  // no par yet
  EXPECT_NE(doc.Find("level")->Find("instruction"), nullptr);
  r.par = 30;
  ASSERT_TRUE(ComposeLevel(r, doc, error));
  EXPECT_EQ(doc.Find("level")->Find("countdown")->Find("seconds")->Compact(),
            "54");  // 30 * 1.6 + 6
  r.countdown = false;
  r.instruction = false;
  ASSERT_TRUE(ComposeLevel(r, doc, error));
  EXPECT_EQ(doc.Find("level")->Find("countdown"), nullptr);
  EXPECT_EQ(doc.Find("level")->Find("instruction"), nullptr);

  r.mode = "moon";
  EXPECT_FALSE(ComposeLevel(r, doc, error));
  EXPECT_EQ(error, "no level generator for mode 'moon' (island, desert, mountain or impossible)");
  r.mode = "desert";
  r.number = 100;  // past two digits: no file name NN for it
  EXPECT_TRUE(GenerateLevelFile(r, error).empty());
  EXPECT_NE(error.find("outside 1..99"), std::string::npos) << error;
  r.number = 11;  // a level past the tenth is composed at the tenth's difficulty
  std::string eleventh = GenerateLevelFile(r, error);
  EXPECT_FALSE(eleventh.empty()) << error;
  EXPECT_TRUE(CheckLevelText(eleventh, "desert/11").empty());
}

// A level moved to another place in its mode keeps its track and takes the place's lesson (or
// the one it is given) and clock; its rewards follow the measured difficulty, not the number.
TEST(LevelGenerator, PlaceAndDifficultyMoveTheLessonClockAndRewards) {
  LevelRecipe r;
  r.mode = "island";
  r.number = 7;
  std::string error;
  LevelDoc at7, at3;
  ASSERT_TRUE(ComposeLevel(r, at7, error));
  r.place = 3;
  r.difficulty = 0;
  ASSERT_TRUE(ComposeLevel(r, at3, error));
  EXPECT_EQ(at3.Find("track")->Compact(), at7.Find("track")->Compact());
  EXPECT_EQ(at7.Find("level")->Find("instruction"), nullptr);
  ASSERT_NE(at3.Find("level")->Find("instruction"), nullptr);  // island 3's lesson
  EXPECT_NE(at7.Find("level")->Find("countdown"), nullptr);    // a clock from island 6 on
  EXPECT_EQ(at3.Find("level")->Find("countdown"), nullptr);
  EXPECT_EQ(at3.Find("level")->Find("winReward")->Compact(), "200");  // the mode's first
  r.lesson = 5;  // a lesson about a piece goes where the piece first comes
  ASSERT_TRUE(ComposeLevel(r, at3, error));
  ASSERT_NE(at3.Find("level")->Find("instruction"), nullptr);
  EXPECT_NE(at3.Find("level")->Find("instruction")->Compact().find("bridge"), std::string::npos);
  r.lesson = 0;
  ASSERT_TRUE(ComposeLevel(r, at3, error));
  EXPECT_EQ(at3.Find("level")->Find("instruction"), nullptr);
  for (auto [difficulty, win] : {std::pair{1.0, "550"}, {0.5, "400"}, {7.0, "550"}}) {
    r.difficulty = difficulty;
    ASSERT_TRUE(ComposeLevel(r, at3, error));
    EXPECT_EQ(at3.Find("level")->Find("winReward")->Compact(), win) << difficulty;
  }
}

}  // namespace
}  // namespace game
