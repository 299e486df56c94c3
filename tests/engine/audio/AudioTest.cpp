#include <gtest/gtest.h>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

using eng::AudioListener;
using eng::AudioSource;

struct Audio : ::testing::Test {
  void SetUp() override {
    eng::Log::SetEcho(false);
    eng::Log::Clear();
    eng::AudioClips::Clear();
    eng::AudioClips::Register("jump", 0.5f);
    eng::AudioClips::Register("music", 2.0f);
    engine.Frame();  // later frames are 0.02 s each
  }
  // A source set up before its object activates, as a scene file would.
  AudioSource& Source(const std::string& clip, bool playOnAwake = false, bool loop = false) {
    auto& go = engine.CreateGameObject("speaker");
    // The object stays inactive while the fields are set, so activation sees the final clip and
    // playOnAwake. On an active object the component would wake before they were filled in.
    go.SetActive(false);
    auto& s = go.AddComponent<AudioSource>();
    s.clip = clip;
    s.playOnAwake = playOnAwake;
    s.loop = loop;
    go.SetActive(true);
    return s;
  }
  // Lists the device calls as text, with the clip added when the call has one, as in \"play jump\"
  // or plain \"stop\". Values such as volume are left out.
  std::vector<std::string> Ops() {
    std::vector<std::string> out;
    for (auto& c : system().nullBackend()->calls)
      out.push_back(c.op + (c.clip.empty() ? "" : " " + c.clip));
    return out;
  }
  eng::AudioSystem& system() { return engine.System<eng::AudioSystem>(); }
  // Adding 0.5 rounds to the nearest frame, so a quotient just below 24 for 0.48 s still gives 24
  // frames.
  void Seconds(double s) { engine.RunFrames(int(s / 0.02 + 0.5)); }
  eng::Engine engine;
};

TEST_F(Audio, NonLoopingClipEndsAfterItsDuration) {
  auto& s = Source("jump");
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  Seconds(0.48);
  EXPECT_TRUE(s.isPlaying());
  // The first 24 frames reach 0.48 s and this one reaches 0.5 s, the registered length of the
  // clip.
  Seconds(0.02);
  EXPECT_FALSE(s.isPlaying()) << "0.5 s clip is over after 0.5 s";
  EXPECT_EQ(s.playCount(), 1);
  // A clip that runs out sends no stop to the device; the play call stands alone.
  EXPECT_EQ(Ops(), (std::vector<std::string>{"play jump"}));
}

TEST_F(Audio, UnknownClipLastsTheDefaultSecondAndPitchScalesDuration) {
  auto& a = Source("beep");
  auto& b = Source("music");
  b.pitch = 2;
  a.Play();
  b.Play();
  // Checks at 0.98 s and 1.02 s bracket the expected end at 1 s without depending on the exact
  // frame.
  Seconds(0.98);
  EXPECT_TRUE(a.isPlaying());
  EXPECT_TRUE(b.isPlaying());
  Seconds(0.04);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_FALSE(b.isPlaying()) << "2 s at double pitch lasts 1 s";
}

TEST_F(Audio, LoopPlaysOnUntilStopped) {
  auto& s = Source("jump", false, true);
  s.Play();
  Seconds(3);
  EXPECT_TRUE(s.isPlaying());
  // After 3 s the position has wrapped round the 0.5 s clip and not kept growing.
  EXPECT_LT(s.time(), 0.5f);
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  s.Stop();  // idempotent
  EXPECT_EQ(Ops(), (std::vector<std::string>{"play jump", "stop"}));
}

TEST_F(Audio, PlayRestartsTheClip) {
  auto& s = Source("jump");
  s.Play();
  Seconds(0.3);
  s.Play();
  Seconds(0.3);
  // Without a restart the clip would have ended at 0.5 s, and 0.6 s have now passed.
  EXPECT_TRUE(s.isPlaying()) << "the second Play started from the beginning";
  EXPECT_EQ(s.playCount(), 2);
  // The new voice replaces the old one, so a restart does not layer the sound over itself.
  EXPECT_EQ(system().voiceCount(), 1);
}

TEST_F(Audio, GlobalPauseHoldsEverySourceAndResumesWhereItWas) {
  auto& s = Source("jump");
  s.Play();
  Seconds(0.2);
  AudioListener::SetPause(true);
  EXPECT_TRUE(AudioListener::paused());
  Seconds(2);
  EXPECT_TRUE(s.isPlaying()) << "paused, not stopped";
  EXPECT_NEAR(s.time(), 0.2f, 1e-4f);
  AudioListener::SetPause(true);  // no second call to the device
  auto& late = Source("jump");
  late.Play();  // started during the pause: it waits for the resume too
  Seconds(1);
  EXPECT_TRUE(late.isPlaying());
  EXPECT_EQ(late.time(), 0.0f);
  AudioListener::SetPause(false);
  // The first source had played 0.2 s before the pause, so 0.28 s more brings it to 0.48 s and the
  // next frame ends it. The late one starts from 0 at the resume, stands at 0.3 s by then and ends
  // 0.2 s later.
  Seconds(0.28);
  EXPECT_TRUE(s.isPlaying());
  Seconds(0.02);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(late.isPlaying());
  Seconds(0.2);
  EXPECT_FALSE(late.isPlaying());
  // The repeated SetPause left no second pause here, and the voices ran out without a stop.
  EXPECT_EQ(Ops(), (std::vector<std::string>{"play jump", "pause", "play jump", "resume"}));
}

TEST_F(Audio, SoundRunsOnRealTimeWhileTheGameIsFrozen) {
  auto& s = Source("jump");
  // With the time scale at 0 game time stands still, yet 25 frames of real time still finish the
  // 0.5 s clip.
  eng::Time::SetTimeScale(0);
  s.Play();
  Seconds(0.5);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(Audio, PlayOnAwakePlaysAtEveryActivation) {
  auto& s = Source("jump", true);
  EXPECT_TRUE(s.isPlaying());
  s.gameObject().SetActive(false);
  EXPECT_FALSE(s.isPlaying()) << "hiding the object stops its sound";
  s.gameObject().SetActive(true);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.playCount(), 2);
}

TEST_F(Audio, DisabledOrClipLessSourceRefusesToPlay) {
  auto& s = Source("jump");
  s.SetEnabled(false);
  s.Play();
  EXPECT_FALSE(s.isPlaying());
  // Switched off by a sound setting: silent, and no warning (that is what off means).
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), 0);
  auto& none = Source("");
  none.Play();
  EXPECT_FALSE(none.isPlaying());
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning, "no clip"));
  EXPECT_EQ(s.log(), (std::vector<std::string>{"refused jump: disabled"}));
  EXPECT_TRUE(Ops().empty());

  s.SetEnabled(true);
  s.Play();
  s.SetEnabled(false);
  EXPECT_FALSE(s.isPlaying()) << "disabling stops the sound";
}

TEST_F(Audio, StopAndDisablingEndOneShotsToo) {
  auto& s = Source("music");
  s.PlayOneShot("jump");
  EXPECT_FALSE(s.isPlaying()) << "a one-shot is not the source's clip";
  // The one-shot holds a voice of its own although isPlaying is false, so Stop has to end more
  // than the main clip.
  EXPECT_EQ(system().voiceCount(), 1);
  s.Stop();
  EXPECT_EQ(system().voiceCount(), 0);
  s.PlayOneShot("jump");
  s.gameObject().SetActive(false);
  EXPECT_EQ(system().voiceCount(), 0);
  EXPECT_EQ(s.log(), (std::vector<std::string>{"oneshot jump", "stop", "oneshot jump", "stop"}));
}

TEST_F(Audio, DestroyedSourceStopsItsVoices) {
  auto& s = Source("music");
  s.Play();
  s.PlayOneShot("jump");
  EXPECT_EQ(system().voiceCount(), 2);
  engine.Destroy(s.gameObject());
  // Destroy takes effect at the end of a frame, so the voices cannot be checked before one has
  // run.
  engine.Frame();
  Seconds(0.1);
  EXPECT_EQ(system().voiceCount(), 0);
  int stops = 0;
  for (auto& op : Ops()) stops += op == "stop";
  // One stop for the main clip and one for the one-shot.
  EXPECT_EQ(stops, 2);
}

TEST_F(Audio, VolumeAndMuteChangesReachTheDevice) {
  auto& s = Source("music");
  s.volume = 0.5f;
  s.Play();
  s.mute = true;
  Seconds(0.02);
  s.mute = false;
  s.pitch = 1.5f;
  Seconds(0.02);
  auto& calls = system().nullBackend()->calls;
  // The four calls are play at volume 0.5, volume 0 for the mute, volume 0.5 for the unmute, then
  // pitch. Field changes are sent while a frame runs, hence a frame after each set, and volume
  // goes before pitch.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_FLOAT_EQ(calls[0].value, 0.5f);
  EXPECT_EQ(calls[1].op, "volume");
  EXPECT_FLOAT_EQ(calls[1].value, 0.0f);
  EXPECT_EQ(calls[2].op, "volume");
  EXPECT_FLOAT_EQ(calls[2].value, 0.5f);
  EXPECT_EQ(calls[3].op, "pitch");
}

TEST_F(Audio, CopyDoesNotShareTheOriginalsVoice) {
  eng::RegisterAudioTypes();
  auto& s = Source("music");
  s.Play();
  eng::GameObject* copy = engine.Instantiate(s.gameObject());
  ASSERT_NE(copy, nullptr);
  auto* c = copy->GetComponent<AudioSource>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->clip, "music");
  EXPECT_FALSE(c->isPlaying());
  // The copy takes the settings but starts with no voice and a count of 0. If it kept the
  // original's voice, the Stop below would silence the original.
  EXPECT_EQ(c->playCount(), 0);
  c->Stop();
  EXPECT_TRUE(s.isPlaying()) << "stopping the copy left the original playing";
}

}  // namespace
