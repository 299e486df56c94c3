#pragma once
// The clip synthesiser: every sound of the game is made here from parameters written in
// content/sounds/ (layers of oscillators with envelopes and pitch sweeps, note sequences
// for jingles and music loops, and a harmonic hum whose pitch is set while it plays).
// Pure computation: mono float samples, no device.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace eng {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// One oscillator voice with an attack / decay / sustain / release envelope.
struct SynthLayer {
  Wave wave = Wave::Sine;
  float start = 0.0f;        // seconds into the clip
  float duration = 0.2f;     // seconds, release included
  float freqStart = 440.0f;  // Hz
  float freqEnd = 440.0f;    // exponential sweep to this
  float volume = 0.5f;
  float attack = 0.005f, decay = 0.05f, sustain = 0.7f, release = 0.05f;
  float duty = 0.5f;                              // square waves
  float vibratoRate = 0.0f, vibratoDepth = 0.0f;  // Hz, fraction of pitch
};

// A melody: notes on a beat grid, each played as a copy of `instrument`.
struct SynthSequence {
  SynthLayer instrument;
  float tempo = 120.0f;  // beats per minute
  // (midi note or -1 for a rest, beats)
  std::vector<std::pair<int, float>> notes;
};

struct ClipDefinition {
  std::string name;
  bool loop = false;
  float volume = 1.0f;
  float length = 0.0f;  // seconds; 0 = up to the end of the last layer or note
  std::vector<SynthLayer> layers;
  std::vector<SynthSequence> sequences;
};

// The engine hum: harmonics of a base frequency that rises with engine speed.
struct HumDefinition {
  float baseFrequency = 48.0f;
  float maxPitch = 3.0f;  // pitch multiplier at full engine speed
  std::vector<float> harmonics{1.0f, 0.5f, 0.3f, 0.15f};
  float noise = 0.04f;
  float volume = 0.35f;
};

class SoundBank {
 public:
  // Reads a sound parameter file. False with a message naming the file and the clip
  // and field at fault; the bank is left as it was.
  bool LoadFile(const std::string& path, std::string* error);
  bool LoadText(const std::string& text, const std::string& sourceName, std::string* error);

  const ClipDefinition* Find(const std::string& name) const;
  std::vector<std::string> names() const;
  const HumDefinition& hum() const { return hum_; }
  int sampleRate() const { return sampleRate_; }

 private:
  std::map<std::string, ClipDefinition> clips_;
  HumDefinition hum_;
  int sampleRate_ = 44100;
};

// Seconds the rendered clip lasts, without rendering it.
float ClipDuration(const ClipDefinition& clip);

// Renders a clip to mono samples in [-1, 1] at `sampleRate`.
std::vector<float> RenderClip(const ClipDefinition& clip, int sampleRate);

// "C4", "F#5", "Bb3" to a MIDI note number; -1 for "-" / "rest"; -2 when malformed.
int ParseNote(const std::string& name);
float NoteFrequency(int midiNote);

// A running hum: fills buffers with its current pitch, gliding smoothly on changes.
class HumVoice {
 public:
  HumVoice(HumDefinition def, int sampleRate) : def_(std::move(def)), rate_(sampleRate) {}
  // 0 idle .. 1 full speed.
  void SetEngineSpeed(float speed01);
  void Render(float* out, int count);

 private:
  HumDefinition def_;
  int rate_;
  float target_ = 1.0f;
  float pitch_ = 1.0f;
  double phase_ = 0.0;
  uint32_t noiseState_ = 0x12345u;
};

}  // namespace eng
