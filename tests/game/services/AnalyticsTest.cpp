/*
 * Follows analytics events from the functions that name them to the lines a sink writes. One test
 * compares names and values as a table without any file. The others send events through LogEvents
 * or straight to an AnalyticsSink and read the JSON lines back from the test folder. The
 * dependency check gets a test of its own because its answer is handed over at a pump.
 */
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
#include "tests/game/GameTest.h"

namespace game {
namespace {

namespace fs = std::filesystem;
namespace ev = AnalyticsEvents;

class Analytics : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The sink writes into the test's own folder. The service instance owns it, and the raw
    // pointer is kept for the calls that belong to the sink alone.
    auto s = std::make_unique<AnalyticsSink>(dir / AnalyticsSink::kFileName);
    sink = s.get();
    AnalyticsService::SetInstance(std::move(s));
  }
  // Reads the whole file again at each call, one JSON object a line. A missing file gives an empty
  // list, and a line that does not parse throws and so fails the test.
  std::vector<nlohmann::json> Lines() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir / AnalyticsSink::kFileName);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  AnalyticsSink* sink = nullptr;
};

TEST(AnalyticsEventNames, EveryEventOfTheTableWithItsValue) {
  const std::string_view started = ev::kStarted, completed = ev::kCompleted;
  struct Case {
    // Some functions return an event and others an optional one, and this type takes both, so they
    // fit in one table.
    std::optional<AnalyticsEvent> actual;
    std::string name;
    std::string_view value;
  };
  // Modes and levels count from 0 in the calls, while level names count from 1: LevelCompleted(1,
  // 3) is the second mode, desert, and its fourth level. GameplayStarted(2) gives
  // "gameplay_3_started" by the same rule.
  const Case cases[] = {
      {ev::MainMenuStarted(), "main_menu_started", started},
      {ev::MainMenuCompleted(), "main_menu_completed", completed},
      {ev::PlayerSelectionStarted(), "player_selection_started", started},
      {ev::PlayerSelectionToLevelSelection(), "player_selection_to_level_selection", completed},
      {ev::PlayerSelectionToMainMenu(), "player_selection_to_main_menu", completed},
      {ev::LevelSelectionStarted(), "level_selection_started", started},
      {ev::LevelSelectionCompleted(), "level_selection_completed", completed},
      {ev::LevelSelectionToPlayerSelection(), "level_selection_to_player_selection", completed},
      {ev::GameplayToNextLevel(), "gameplay_to_next_level", completed},
      {ev::GameplayToReplayLevel(), "gameplay_to_replay_level", completed},
      {ev::GameplayToMainMenu(), "gameplay_to_main_menu", completed},
      {ev::GameplayStarted(2), "gameplay_3_started", started},  // no mode in the start event
      {ev::GameplayStarted(0), "gameplay_1_started", started},
      // Completions go out as "started", failures as "completed".
      {ev::LevelCompleted(1, 3), "gameplay_desert_level_4_completed", started},
      {ev::LevelCompleted(3, 11), "gameplay_impossible_level_12_completed", started},
      {ev::ModeCompleted(0), "island_mode_completed", started},
      {ev::ModeCompleted(2), "mountain_mode_completed", started},
      {ev::LevelFailed(3, 11), "gameplay_impossible_level_12_failed", completed},
      {ev::LevelFailed(0, 0), "gameplay_island_level_1_failed", completed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops here on an empty optional, because the two lines below dereference it.
    ASSERT_TRUE(c.actual.has_value());
    EXPECT_EQ(c.actual->name, c.name);
    EXPECT_EQ(c.actual->value, c.value);
  }
  // Modes above 3 (and below 0) send no completion or failure.
  EXPECT_FALSE(ev::LevelCompleted(4, 0));
  EXPECT_FALSE(ev::ModeCompleted(5));
  EXPECT_FALSE(ev::LevelFailed(-1, 0));
}

TEST_F(Analytics, EachEventWritesAUserPropertyThenAnEvent) {
  // The starred calls return an optional, which is filled because modes 0, 1 and 3 have names.
  const AnalyticsEvent sent[] = {
      ev::MainMenuStarted(),      ev::LevelSelectionToPlayerSelection(),
      *ev::LevelCompleted(3, 11),  // level 12 of the impossible mode, not its last
      *ev::ModeCompleted(0),      *ev::LevelFailed(1, 3),
  };
  for (const AnalyticsEvent& e : sent) LogEvents::Instance().Event(e);
  // The three-string form forwards unchanged.
  LogEvents::Instance().Event("scene", "identifier", "value");

  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2 * (std::size(sent) + 1));
  for (std::size_t i = 0; i < std::size(sent); ++i) {
    const AnalyticsEvent& e = sent[i];
    const auto& prop = lines[2 * i];
    const auto& event = lines[2 * i + 1];
    EXPECT_EQ(prop["type"], "user_property");
    EXPECT_EQ(prop["name"], e.name);
    EXPECT_EQ(prop["value"], e.value);
    EXPECT_EQ(event["type"], "event");
    EXPECT_EQ(event["name"], e.name);
    // The event's name serves twice, as the name and as the key of its only parameter.
    EXPECT_EQ(event["parameters"], (nlohmann::json{{e.name, e.value}}));
  }
  EXPECT_EQ(lines[2 * std::size(sent)]["name"], "identifier");
  EXPECT_EQ(lines[2 * std::size(sent) + 1]["name"], "scene");
  EXPECT_EQ(lines[2 * std::size(sent) + 1]["parameters"],
            (nlohmann::json{{"identifier", "value"}}));
}

TEST_F(Analytics, DependencyCheckReportsOnTheMainThreadAtPump) {
  std::vector<DependencyStatus> seen;
  // A file stands where the second sink needs a folder, so its check has to fail while the
  // fixture's sink succeeds.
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
  // The checks finish at a moment the test does not control, so it pumps up to 500 times with 2 ms
  // between. The limit turns a lost answer into a failure instead of an endless wait.
  for (int i = 0; i < 500 && seen.size() < 2; ++i) {
    bad->Pump();
    sink->Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(seen.size(), 2u);
  // The callback must run on the thread that pumps, so that it can touch game state without locks.
  EXPECT_EQ(where, main);
  // The two sinks may answer in either order, so each status is searched for rather than expected
  // at a position.
  EXPECT_NE(std::find(seen.begin(), seen.end(), DependencyStatus::Available), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), DependencyStatus::UnavailableMissing), seen.end());
}

TEST_F(Analytics, DisabledCollectionWritesNothingAndWriteFailuresWarnOnce) {
  sink->SetAnalyticsCollectionEnabled(false);
  LogEvents::Instance().Event("main_menu_started", "main_menu_started", "started");
  EXPECT_TRUE(Lines().empty());

  AnalyticsSink blocked(dir);  // a folder, not a file: every append fails
  // This sink is called directly and never becomes the service instance. Both writes fail, but
  // only the first one warns, which keeps a full disk or a bad path from flooding the log.
  blocked.SetUserProperty("a", "b");
  blocked.LogEvent("a", "a", "b");
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), 1);
}

}  // namespace
}  // namespace game
