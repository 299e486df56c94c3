#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "game/services/AnalyticsService.h"
#include "game/services/LogEvents.h"
#include "game/services/backends/AnalyticsSink.h"

namespace game {
namespace {

namespace fs = std::filesystem;
namespace ev = AnalyticsEvents;

class Analytics : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Log::SetEcho(false);
    eng::Log::Clear();
    dir = fs::temp_directory_path() /
          ("analytics-" + std::string(
                              ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto s = std::make_unique<AnalyticsSink>(dir / AnalyticsSink::kFileName);
    sink = s.get();
    AnalyticsService::SetInstance(std::move(s));
  }
  void TearDown() override {
    AnalyticsService::SetInstance(nullptr);
    fs::remove_all(dir);
  }
  std::vector<nlohmann::json> Lines() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir / AnalyticsSink::kFileName);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  fs::path dir;
  AnalyticsSink* sink = nullptr;
};

TEST(AnalyticsEventNames, EveryNameOfTheTable) {
  struct Case {
    std::optional<std::string> actual;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {std::string(ev::MainMenuStarted), "main_menu_started"},
      {std::string(ev::MainMenuCompleted), "main_menu_completed"},
      {std::string(ev::PlayerSelectionStarted), "player_selection_started"},
      {std::string(ev::PlayerSelectionToLevelSelection), "player_selection_to_level_selection"},
      {std::string(ev::PlayerSelectionToMainMenu), "player_selection_to_main_menu"},
      {std::string(ev::LevelSelectionStarted), "level_selection_started"},
      {std::string(ev::LevelSelectionCompleted), "level_selection_completed"},
      {std::string(ev::LevelSelectionToPlayerSelection), "level_selection_to_player_selection"},
      {std::string(ev::GameplayToNextLevel), "gameplay_to_next_level"},
      {std::string(ev::GameplayToReplayLevel), "gameplay_to_replay_level"},
      {std::string(ev::GameplayToMainMenu), "gameplay_to_main_menu"},
      {ev::GameplayStarted(2), "gameplay_3_started"},  // no mode in the start event
      {ev::GameplayStarted(0), "gameplay_1_started"},
      {ev::LevelCompleted(1, 3), "gameplay_desert_level_4_completed"},
      {ev::LevelCompleted(3, 11), "gameplay_impossible_level_12_completed"},
      {ev::ModeCompleted(0), "island_mode_completed"},
      {ev::ModeCompleted(2), "mountain_mode_completed"},
      {ev::LevelFailed(3, 11), "gameplay_impossible_level_12_failed"},
      {ev::LevelFailed(0, 0), "gameplay_island_level_1_failed"},
      {ev::LevelCompleted(4, 0), std::nullopt},  // modes above 3 send nothing
      {ev::ModeCompleted(5), std::nullopt},
      {ev::LevelFailed(-1, 0), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST_F(Analytics, EachEventWritesAUserPropertyThenAnEvent) {
  // name, value as the callers send them (including "started" for completions).
  const std::pair<std::string, std::string_view> sent[] = {
      {std::string(ev::MainMenuStarted), ev::kStarted},
      {std::string(ev::LevelSelectionToPlayerSelection), ev::kCompleted},
      {*ev::LevelCompleted(3, 11), ev::kStarted},
      {*ev::ModeCompleted(0), ev::kStarted},
      {*ev::LevelFailed(1, 3), ev::kCompleted},
  };
  for (const auto& [name, value] : sent) LogEvents::Instance().Event(name, name, value);

  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2 * std::size(sent));
  for (std::size_t i = 0; i < std::size(sent); ++i) {
    const auto& [name, value] = sent[i];
    const auto& prop = lines[2 * i];
    const auto& event = lines[2 * i + 1];
    EXPECT_EQ(prop["type"], "user_property");
    EXPECT_EQ(prop["name"], name);
    EXPECT_EQ(prop["value"], value);
    EXPECT_EQ(event["type"], "event");
    EXPECT_EQ(event["name"], name);
    EXPECT_EQ(event["parameters"], (nlohmann::json{{name, value}}));
  }
}

TEST_F(Analytics, DependencyCheckReportsOnTheMainThreadAtPump) {
  std::vector<DependencyStatus> seen;
  std::ofstream(dir / "file-not-folder") << "blocks the folder";
  auto bad = std::make_unique<AnalyticsSink>(dir / "file-not-folder" / "x.jsonl");
  const std::thread::id main = std::this_thread::get_id();
  std::thread::id where;
  bad->CheckAndFixDependenciesAsync([&](DependencyStatus s) {
    seen.push_back(s);
    where = std::this_thread::get_id();
  });
  sink->CheckAndFixDependenciesAsync([&](DependencyStatus s) { seen.push_back(s); });
  EXPECT_TRUE(seen.empty());  // nothing before a pump
  for (int i = 0; i < 500 && seen.size() < 2; ++i) {
    bad->Pump();
    sink->Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(where, main);
  EXPECT_NE(std::find(seen.begin(), seen.end(), DependencyStatus::Available), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), DependencyStatus::UnavailableMissing),
            seen.end());
}

TEST_F(Analytics, DisabledCollectionWritesNothingAndWriteFailuresWarnOnce) {
  sink->SetAnalyticsCollectionEnabled(false);
  LogEvents::Instance().Event("main_menu_started", "main_menu_started", "started");
  EXPECT_TRUE(Lines().empty());

  AnalyticsSink blocked(dir);  // a folder, not a file: every append fails
  blocked.SetUserProperty("a", "b");
  blocked.LogEvent("a", "a", "b");
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), 1);
}

}  // namespace
}  // namespace game
