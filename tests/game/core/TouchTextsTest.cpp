// Texts on a touch screen name the on-screen controls, never keys: bracketed key names go, a
// bare key name becomes its control, and every shipped level's start text and every marked
// menu text reads so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>

#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/ui/Graphic.h"
#include "game/core/TouchTexts.h"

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
      {"The pause button (Esc) pauses.", "The pause button pauses."},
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

// A marked text is rewritten when it first comes up on a touch screen, and only there; an
// unmarked one is left alone.
TEST(TouchTexts, AMarkedTextIsRewrittenOnTouchScreensOnly) {
  eng::Engine engine;
  const std::pair<eng::Platform, const char*> cases[] = {
      {eng::Platform::Android, "Hold the gas pedal to drive."},
      {eng::Platform::Linux, "Hold the gas pedal (Up / W) to drive."}};
  for (const auto& [platform, want] : cases) {
    eng::Application::SetPlatform(platform);
    auto& marked = engine.CreateGameObject("Marked");
    marked.AddComponent<eng::Text>().text = "Hold the gas pedal (Up / W) to drive.";
    marked.AddComponent<game::TouchText>();
    auto& plain = engine.CreateGameObject("Plain");
    plain.AddComponent<eng::Text>().text = "Hold the gas pedal (Up / W) to drive.";
    engine.Frame();
    EXPECT_EQ(marked.GetComponent<eng::Text>()->text, want);
    EXPECT_EQ(plain.GetComponent<eng::Text>()->text, "Hold the gas pedal (Up / W) to drive.");
    engine.Destroy(marked);
    engine.Destroy(plain);
    engine.Frame();
  }
  eng::Application::ResetPlatform();
}

// Every text the scenes mark reads without keys on a touch screen.
TEST(TouchTexts, EveryMarkedSceneTextNamesNoKeys) {
  namespace fs = std::filesystem;
  const std::regex keys(R"(\b\w+ / \w+\b|\b[B-HJ-Z]\b|\bEsc\b)");
  int marked = 0;
  std::function<void(const nlohmann::json&, const fs::path&)> walk = [&](const nlohmann::json& node,
                                                                         const fs::path& file) {
    if (!node.is_object()) return;
    bool touch = false;
    std::string text;
    for (const auto& c : node.value("components", nlohmann::json::array())) {
      touch = touch || c.value("type", "") == "TouchText";
      if (c.value("type", "") == "Text") text = c.value("text", "");
    }
    if (touch) {
      ++marked;
      EXPECT_FALSE(std::regex_search(game::TextForTouch(text), keys)) << file << ": " << text;
    }
    for (const auto& child : node.value("children", nlohmann::json::array())) walk(child, file);
  };
  for (const auto& f : fs::directory_iterator(eng::ContentPath("scenes"))) {
    if (!f.path().string().ends_with(".scene.json")) continue;
    std::ifstream in(f.path());
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << f.path();
    for (const char* key : {"objects", "roots"})
      if (doc.contains(key))
        for (const auto& node : doc[key]) walk(node, f.path());
  }
  EXPECT_GT(marked, 0) << "no scene marks a text";
}

}  // namespace
