#pragma once
// What every game test shares: a quiet, empty log; a fresh temporary folder of its own
// that is the process's data folder while the test runs; and afterwards the engine, the
// services, the preference store and the address opener put back to none, so that no test
// sees what another left behind. The log is printed when a test fails.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/OpenAddress.h"
#include "engine/platform/Prefs.h"
#include "game/services/AdService.h"
#include "game/services/AnalyticsService.h"

namespace gametest {

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Log::SetEcho(false);
    eng::Log::Clear();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';  // parameterised tests
    dir = std::filesystem::temp_directory_path() /
          ("skygame-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    eng::DataFolder::SetOverride(dir);
  }

  void TearDown() override {
    if (HasFailure())
      for (const auto& line : eng::Log::Lines())
        std::fprintf(stderr, "log: %s\n", line.text.c_str());
    engine.reset();
    game::AdService::SetInstance(nullptr);
    game::AnalyticsService::SetInstance(nullptr);
    game::PushService::SetInstance(nullptr);
    eng::Prefs::SetCurrent(nullptr);
    eng::SetAddressOpener({});
    eng::DataFolder::SetOverride({});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // A preference store in the data folder, as a launch opens it.
  void OpenPrefs() { eng::Prefs::SetCurrent(std::make_unique<eng::Prefs>(dir / "prefs.json")); }

  std::filesystem::path dir;
  std::unique_ptr<eng::Engine> engine;
};

}  // namespace gametest
