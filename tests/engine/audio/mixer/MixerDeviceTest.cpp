// The mixer back end against SDL's dummy audio driver (no sound server needed), and the
// silent fallback when no device opens.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioClips.h"
#include "engine/audio/mixer/MixerAudioBackend.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

const std::string kSounds = std::string(SKY_SOURCE_DIR) + "/content/sounds/sounds.json";

TEST(MixerDevice, PlaysStopsLoopsAndPausesOnTheDummyDriver) {
  Log::SetEcho(false);
  Log::Clear();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  MixerAudioBackend backend(kSounds);
  ASSERT_FALSE(backend.silent()) << "the dummy driver should open";
  EXPECT_GT(AudioClips::Duration("music_menu"), 10.0f);  // lengths registered for the model
  EXPECT_NEAR(AudioClips::Duration("countdown_beep"), 0.16f, 0.01f);

  MixerDevice& dev = backend.device();
  // The looping music first: in a slow build the short jump can end before the next call,
  // and its free channel would then be given to the music.
  const int music = dev.Play("music_level", true, 0.5f);
  ASSERT_GE(music, 0);
  const int jump = dev.Play("jump", false, 0.8f);
  ASSERT_GE(jump, 0);
  EXPECT_TRUE(dev.IsPlaying(jump, "jump"));
  EXPECT_NE(music, jump);
  dev.SetPaused(true);
  EXPECT_TRUE(dev.paused());
  EXPECT_TRUE(dev.IsPlaying(music));  // paused channels still hold their sound
  dev.SetPaused(false);
  dev.Stop(music);
  EXPECT_FALSE(dev.IsPlaying(music));
  EXPECT_EQ(dev.Play("no_such_clip", false, 1), -1);
  EXPECT_EQ(dev.Play("no_such_clip", false, 1), -1);
  EXPECT_EQ(Log::Count(LogLevel::Warning), 1);  // warned once per unknown name

  // The model's voices: the hum takes its pitch; stopping an ended voice is harmless.
  backend.Play({7, "engine_hum", 0.5f, 1.0f, true});
  backend.SetPitch(7, 3.2f);
  backend.Stop(7);
  backend.Stop(7);
  backend.Stop(12345);
}

TEST(MixerDevice, NoDeviceMeansSilenceWithOneWarning) {
  Log::SetEcho(false);
  Log::Clear();
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  MixerAudioBackend backend(kSounds);
  EXPECT_TRUE(backend.silent());
  EXPECT_EQ(Log::Count(LogLevel::Warning), 1);
  EXPECT_TRUE(Log::Contains(LogLevel::Warning, "silent"));
  backend.Play({1, "jump", 1, 1, false});  // every call is a no-op
  backend.SetPaused(true);
  backend.SetVolume(1, 0.5f);
  backend.Update(0.1f);
  EXPECT_EQ(Log::Count(LogLevel::Warning), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(MixerDevice, BrokenSoundFileIsReportedAndLeavesEverySoundSilent) {
  Log::SetEcho(false);
  Log::Clear();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  MixerAudioBackend backend(std::string(SKY_SOURCE_DIR) + "/CMakeLists.txt");
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "CMakeLists.txt"));
  EXPECT_EQ(backend.device().Play("jump", false, 1), -1);
}

}  // namespace
}  // namespace eng
