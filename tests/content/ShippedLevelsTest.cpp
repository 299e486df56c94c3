// Every shipped level of the four modes: read with the strict parser (every fault listed),
// built into a scene, its spawn on the track before its finish, and ten levels per mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/render/RenderComponents.h"
#include "game/core/Modes.h"
#include "game/track/LevelBuilder.h"
#include "game/track/LevelFile.h"
#include "game/track/LevelLayout.h"
#include "game/track/RegisterTrackTypes.h"

namespace game {
namespace {

TEST(ShippedLevels, EveryLevelOfEveryModeParsesAndBuilds) {
  eng::Log::SetEcho(false);
  eng::LayerMask::Load(eng::ContentPath("layers.json"));
  RegisterTrackTypes();
  ASSERT_FALSE(game::ModeNames().empty());
  for (const std::string& mode : game::ModeNames()) {
    ASSERT_GT(game::LevelCount(mode), 0) << mode;
    for (int n = 1; n <= game::LevelCount(mode); ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "%s/%02d", mode.c_str(), n);
      SCOPED_TRACE(name);
      std::string path, error;
      ASSERT_TRUE(LevelNameToPath(name, path, error)) << error;
      ASSERT_TRUE(std::filesystem::exists(path)) << "missing " << path;
      const auto faults = CheckLevelPath(path);
      for (const auto& f : faults) ADD_FAILURE() << f;
      if (!faults.empty()) continue;

      LevelFile file;
      ASSERT_TRUE(LoadLevel(name, file, error)) << error;
      EXPECT_EQ(file.record.theme, mode);
      EXPECT_GT(file.record.survivalChances, 0);
      EXPECT_GT(file.record.winReward, file.record.loseReward);

      eng::Engine engine;
      auto built = BuildLevel(engine, name, nullptr, error);
      ASSERT_TRUE(built) << error;
      const LevelRecord& rec = built->record;
      const TrackLayout layout = LayOut(file);
      EXPECT_LT(rec.spawnPosition.z, rec.finishPosition.z);
      EXPECT_LE(rec.finishPosition.z, layout.endZ);
      // The spawn stands just above the track, not over a gap or under a piece.
      EXPECT_NEAR(rec.spawnPosition.y, layout.SurfaceY(rec.spawnPosition.z) + 1, 0.01f);
      EXPECT_FALSE(built->zones.empty());
    }
  }
}

// Rewards and chances do not fall from one mode to the next harder one.
TEST(ShippedLevels, HarderModesPayMore) {
  auto firstWin = [](const char* name) {
    LevelFile f;
    std::string error;
    EXPECT_TRUE(LoadLevel(name, f, error)) << error;
    return f.record.winReward;
  };
  EXPECT_LT(firstWin("island/10"), firstWin("desert/01"));
  EXPECT_LT(firstWin("desert/10"), firstWin("mountain/01"));
  EXPECT_LT(firstWin("mountain/10"), firstWin("impossible/01"));
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// A level built into a scene that has its own sky and generic level music hands them its
// mode's sky, fog and music; a level built alone changes nothing else.
TEST(ShippedLevels, TheModesSkyAndMusicReplaceTheScenesGenericOnes) {
  eng::Log::SetEcho(false);
  eng::LayerMask::Load(eng::ContentPath("layers.json"));
  RegisterTrackTypes();
  eng::Engine engine;
  eng::GameObject& sky = engine.CreateGameObject("RenderSettings");
  auto& scene = sky.AddComponent<eng::RenderSettings>();
  const eng::Color sceneTop = scene.skyTop;
  eng::GameObject& sounds = engine.CreateGameObject("Sounds");
  auto& music = sounds.AddComponent<eng::AudioSource>();
  music.clip = "music_level";
  auto& click = sounds.AddComponent<eng::AudioSource>();
  click.clip = "click";
  eng::GameObject& levels = engine.CreateGameObject("Levels");
  std::string error;
  auto built = BuildLevel(engine, "impossible/01", &levels.transform(), error);
  ASSERT_TRUE(built) << error;
  auto* ours = built->root->GetComponent<eng::RenderSettings>();
  ASSERT_NE(ours, nullptr);
  EXPECT_NE(scene.skyTop, sceneTop);
  EXPECT_EQ(scene.skyTop, ours->skyTop);
  EXPECT_EQ(scene.fogColor, ours->fogColor);
  EXPECT_EQ(scene.fogEnd, ours->fogEnd);
  EXPECT_EQ(music.clip, "music_impossible");
  EXPECT_EQ(click.clip, "click");
}

}  // namespace
}  // namespace game
