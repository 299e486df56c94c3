// Texts on a touch screen name the on-screen controls, never keys: the tutorial's bracketed
// key names go, a bare key name becomes its control, and every shipped level's start text
// reads so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "engine/core/Content.h"
#include "game/gameplay/TouchTexts.h"

namespace {

TEST(TouchTexts, NameTheControlsInsteadOfKeys) {
  const std::pair<const char*, const char*> cases[] = {
      {"Hold the gas pedal (or Up / W) to drive. The brake pedal (Down / S) slows you down.",
       "Hold the gas pedal to drive. The brake pedal slows you down."},
      {"In the air, hold the tilt buttons (Q / E) to land on your wheels.",
       "In the air, hold the tilt buttons to land on your wheels."},
      {"Hills throw you up: hold Q / E in the air\nto come down on your wheels.",
       "Hills throw you up: hold the tilt buttons in the air\nto come down on your wheels."},
      {"Up / W, then Down / S.", "the gas pedal, then the brake pedal."},
      // Brackets that name no keys, and key-like letters inside words, are kept.
      {"Beat the clock (the faster, the better).", "Beat the clock (the faster, the better)."},
      {"SQ / EX stays (Q / EX stays too)", "SQ / EX stays (Q / EX stays too)"},
      {"An unclosed bracket (Q / E", "An unclosed bracket (the tilt buttons"},
      {"", ""},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(game::TextForTouch(text), want) << text;
}

TEST(TouchTexts, EveryShippedLevelStartTextNamesNoKeys) {
  namespace fs = std::filesystem;
  const fs::path root = eng::ContentPath("levels");
  ASSERT_TRUE(fs::is_directory(root)) << root;
  // "X / Y" pairs and lone capital letters (other than the words A and I) are key names.
  const std::regex keys(R"(\b\w+ / \w+\b|\b[B-HJ-Z]\b)");
  int texts = 0;
  for (const auto& f : fs::recursive_directory_iterator(root)) {
    if (!f.path().string().ends_with(".level.json")) continue;
    std::ifstream in(f.path());
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << f.path();
    const auto level = doc.find("level");
    if (level == doc.end() || !level->contains("instruction")) continue;
    const std::string text = (*level)["instruction"];
    ++texts;
    EXPECT_FALSE(std::regex_search(game::TextForTouch(text), keys)) << f.path() << ": " << text;
  }
  EXPECT_GT(texts, 0) << "no start texts found under " << root;
}

}  // namespace
