#include "game/core/SaveNotice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/Graphic.h"
#include "game/core/GSF_SaveLoad.h"
#include "tests/game/core/CoreTest.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The player sees that progress cannot be saved, from the first frame, and the notice goes
// once saving works again.
using SaveNotice = gametest::CoreTest;

// The player sees that progress cannot be saved, from the first frame, and the notice goes
// once saving works again.
TEST_F(SaveNotice, ShowsWhileProgressCannotBeSavedAndGoesAfterwards) {
  const fs::path blocker = dir / "a-file";
  std::ofstream(blocker) << "x";
  eng::DataFolder::SetOverride(blocker);
  GSF_SaveLoad::ForgetFilePath();

  engine = std::make_unique<eng::Engine>();
  AttachSaveNotice(*engine);
  engine->Frame();
  eng::GameObject* text = engine->FindByPath("SaveNotice/Band/Text");
  ASSERT_NE(text, nullptr) << "shown before any save, the folder being unusable";
  EXPECT_NE(
      text->GetComponent<eng::Text>()->text.find("Progress cannot be saved: the data folder " +
                                                 blocker.string() + " is not a folder"),
      std::string::npos);

  GSF_SaveLoad::SaveProgress();  // fails: the notice stays
  engine->RunFrames(3);
  EXPECT_NE(engine->FindByPath("SaveNotice"), nullptr);

  eng::DataFolder::SetOverride(dir);
  GSF_SaveLoad::ForgetFilePath();
  GSF_SaveLoad::SaveProgress();
  EXPECT_EQ(GSF_SaveLoad::SaveProblem(), "");
  engine->RunFor(2.2);
  EXPECT_EQ(engine->FindByPath("SaveNotice"), nullptr);
}

}  // namespace
}  // namespace game
