#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/mixer/Synth.h"

namespace eng {
namespace {

// Zero crossings per second of a signal: twice its frequency for a clean tone.
float CrossingRate(const std::vector<float>& s, int rate, size_t from, size_t to) {
  // Two sign changes make one cycle, so halving the rate gives hertz. For 440 Hz over 18000
  // samples at 44100 a second, about 359 changes are counted. The end must lie beyond the start
  // and within the buffer.
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return static_cast<float>(n) * static_cast<float>(rate) / static_cast<float>(to - from) / 2.0f;
}

TEST(Synth, NotesAndTheirFrequencies) {
  const std::pair<const char*, int> cases[] = {
      {"A4", 69},  {"C4", 60},  {"C#4", 61},  {"Bb3", 58},
      {"C-1", 0},  {"-", -1},   {"rest", -1}, {"H4", -2},  // no such letter
      {"C", -2},                                           // no octave
      {"C44", -2}, {"G9", 127}, {"A9", -2}};               // A9 is beyond MIDI 127
  for (const auto& [name, midi] : cases) EXPECT_EQ(ParseNote(name), midi) << name;
  EXPECT_NEAR(NoteFrequency(69), 440.0f, 1e-3f);
  EXPECT_NEAR(NoteFrequency(81), 880.0f, 1e-2f);
}

TEST(Synth, LayerPlaysItsPitchForItsDurationWithinRange) {
  ClipDefinition clip;
  SynthLayer l;
  l.freqStart = l.freqEnd = 440;
  l.duration = 0.5f;
  l.volume = 1.0f;
  clip.layers = {l, l};  // two full-volume layers would clip: the mix is scaled instead
  const auto s = RenderClip(clip, 44100);
  // 0.5 s at 44100 samples a second.
  ASSERT_EQ(s.size(), 22050u);
  EXPECT_NEAR(CrossingRate(s, 44100, 2000, 20000), 440.0f, 5.0f);
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::abs(v));
  EXPECT_LE(peak, 1.0f);
  // The lower bound makes sure the scaling keeps the mix near full level and does not simply make
  // it quiet.
  EXPECT_GT(peak, 0.9f);
}

TEST(Synth, SweepAndSequenceTiming) {
  ClipDefinition sweep;
  SynthLayer l;
  l.freqStart = 200;
  l.freqEnd = 800;
  l.duration = 1.0f;
  sweep.layers = {l};
  const auto s = RenderClip(sweep, 44100);
  // The windows lie near the start and the end of the sweep. If it rises linearly they centre on
  // about 248 and 751 Hz, a ratio of 3, so the factor of 2.5 leaves room for error.
  EXPECT_LT(CrossingRate(s, 44100, 1000, 6000), CrossingRate(s, 44100, 38000, 43000) / 2.5f);

  ClipDefinition tune;
  SynthSequence seq;
  seq.tempo = 120;  // half a second a beat
  seq.notes = {{69, 1}, {-1, 1}, {81, 2}};
  // Far longer than a note, so the length and rest checks below fail if a note is not cut at its
  // beats.
  seq.instrument.duration = 10;
  tune.sequences = {seq};
  const auto t = RenderClip(tune, 8000);
  // 1 + 1 + 2 beats of 0.5 s make 2 s, or 16000 samples at 8000 a second.
  ASSERT_EQ(t.size(), 16000u);  // four beats
  float restEnergy = 0;
  // The rest covers samples 4000 to 8000. Starting at 4400 gives the first note 0.05 s to fade,
  // and stopping at 7600 keeps clear of the next.
  for (size_t i = 4400; i < 7600; ++i) restEnergy += std::abs(t[i]);
  EXPECT_LT(restEnergy, 1.0f);
  EXPECT_NEAR(CrossingRate(t, 8000, 8500, 15000), 880.0f, 15.0f);
}

TEST(SoundBank, TheGamesSoundFileHasEveryClip) {
  SoundBank bank;
  std::string error;
  ASSERT_TRUE(bank.LoadFile(std::string(SKY_SOURCE_DIR) + "/content/sounds/sounds.json", &error))
      << error;
  for (const char* name : {"jump", "landing", "blast", "coin", "countdown_beep", "cheer", "win",
                           "lose", "click", "music_menu", "music_level"}) {
    const ClipDefinition* c = bank.Find(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_GT(RenderClip(*c, 8000).size(), 100u) << name;
  }
  EXPECT_TRUE(bank.Find("music_menu")->loop);
  EXPECT_FALSE(bank.Find("jump")->loop);
}

TEST(SoundBank, BadParametersNameClipAndFieldAndKeepTheBank) {
  SoundBank bank;
  std::string error;
  ASSERT_TRUE(
      bank.LoadText(R"({"clips": {"beep": {"layers": [{"freq": 500}]}}})", "ok.json", &error))
      << error;
  const struct {
    const char* text;
    const char* mentions;
  } cases[] = {
      {"[1, 2]", "not a JSON object"},
      {"{\"clips\": {\"x\": {\"layers\": [{\"wave\": \"organ\"}]}}}", "wave"},
      {"{\"clips\": {\"x\": {\"layers\": [{\"volume\": 3}]}}}", "volume"},
      {"{\"clips\": {\"x\": {\"layers\": [{\"freq\": -5}]}}}", "freq"},
      {"{\"clips\": {\"x\": {\"layers\": [{\"colour\": 1}]}}}", "colour"},
      {"{\"clips\": {\"x\": {\"sequences\": [{\"notes\": \"C4:1 Q9:1\"}]}}}", "Q9:1"},
      {"{\"clips\": {\"x\": {}}}", "needs layers"},
      {"{\"clips\": {\"x\": 5}}", "clip 'x', field \"clip\": expected an object"},
      {"{\"clips\": {\"x\": {\"sequences\": [3]}}}", "each sequence is an object"},
      {"{\"hum\": {\"harmonics\": [1, \"two\"]}, \"clips\": {}}",
       "hum, field \"harmonics\": expected a list of numbers"},
  };
  for (const auto& c : cases) {
    error.clear();
    EXPECT_FALSE(bank.LoadText(c.text, "bad.json", &error)) << c.text;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
  }
  EXPECT_NE(bank.Find("beep"), nullptr);  // the earlier load is still there
}

TEST(HumVoice, PitchFollowsEngineSpeedSmoothly) {
  HumDefinition def;
  // One harmonic and no noise leave a plain tone, whose zero crossings give its pitch directly.
  def.harmonics = {1.0f};
  def.noise = 0;
  def.baseFrequency = 100;
  def.maxPitch = 3;
  HumVoice hum(def, 8000);
  std::vector<float> idle(8000), fast(8000);
  hum.Render(idle.data(), 8000);
  hum.SetEngineSpeed(1.0f);
  hum.Render(fast.data(), 8000);
  EXPECT_NEAR(CrossingRate(idle, 8000, 0, 8000), 100.0f, 3.0f);
  // Only the second half is measured, after the glide has had 0.5 s to settle. Full speed
  // multiplies the base by maxPitch: 100 * 3 = 300 Hz.
  EXPECT_NEAR(CrossingRate(fast, 8000, 4000, 8000), 300.0f, 6.0f);
  // No jump between samples at the change: the pitch glides.
  float maxStep = 0;
  for (size_t i = 1; i < 400; ++i) maxStep = std::max(maxStep, std::abs(fast[i] - fast[i - 1]));
  // A 300 Hz sine of amplitude 1 moves at most about 0.24 per sample at this rate, so a larger
  // step means a break in the wave.
  EXPECT_LT(maxStep, 0.3f);
}

}  // namespace
}  // namespace eng
