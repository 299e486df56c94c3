#pragma once
// GameTest with the game core's process-wide state fresh before and after each test: the
// save record, the game manager's flag and the save file's remembered path.

#include "game/core/GSF_SaveLoad.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "tests/game/GameTest.h"

namespace gametest {

class CoreTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ResetGameState();
  }
  void TearDown() override {
    GameTest::TearDown();
    ResetGameState();
  }
  static void ResetGameState() {
    game::SaveData::Instance() = game::SaveData();
    game::GameManager::Instance().Initialized = false;
    game::GSF_SaveLoad::ForgetFilePath();
  }
};

}  // namespace gametest
