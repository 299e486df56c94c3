#include "engine/audio/mixer/Synth.h"
#include "engine/core/Content.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace eng {
namespace {

constexpr double kTwoPi = 6.283185307179586;

using Json = nlohmann::json;

struct Reader {
  std::string where;  // "file: clip 'jump'"
  std::string* error;
  bool ok = true;

  void Fail(const std::string& field, const std::string& message) {
    if (ok && error) *error = where + ", field \"" + field + "\": " + message;
    ok = false;
  }
  float Number(const Json& j, const char* key, float fallback, float lo, float hi) {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number()) {
      Fail(key, "expected a number");
      return fallback;
    }
    const float v = j[key].get<float>();
    if (!(v >= lo && v <= hi)) {
      Fail(key, "value " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." +
                    std::to_string(hi));
      return fallback;
    }
    return v;
  }
};

bool ParseWave(const std::string& s, Wave& w) {
  if (s == "sine")
    w = Wave::Sine;
  else if (s == "square")
    w = Wave::Square;
  else if (s == "saw")
    w = Wave::Saw;
  else if (s == "triangle")
    w = Wave::Triangle;
  else if (s == "noise")
    w = Wave::Noise;
  else
    return false;
  return true;
}

void ReadLayer(const Json& j, SynthLayer& l, Reader& r) {
  if (!j.is_object()) {
    r.Fail("layers", "each layer is an object");
    return;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    static const char* kKnown[] = {"wave",  "start",   "duration", "freq", "volume", "attack",
                                   "decay", "sustain", "release",  "duty", "vibrato"};
    if (std::find_if(std::begin(kKnown), std::end(kKnown),
                     [&](const char* k) { return it.key() == k; }) == std::end(kKnown)) {
      r.Fail(it.key(), "unknown field");
      return;
    }
  }
  if (j.contains("wave")) {
    if (!j["wave"].is_string() || !ParseWave(j["wave"].get<std::string>(), l.wave)) {
      r.Fail("wave", "expected one of sine, square, saw, triangle, noise");
    }
  }
  l.start = r.Number(j, "start", l.start, 0.0f, 600.0f);
  l.duration = r.Number(j, "duration", l.duration, 0.001f, 600.0f);
  l.volume = r.Number(j, "volume", l.volume, 0.0f, 1.0f);
  l.attack = r.Number(j, "attack", l.attack, 0.0f, 10.0f);
  l.decay = r.Number(j, "decay", l.decay, 0.0f, 10.0f);
  l.sustain = r.Number(j, "sustain", l.sustain, 0.0f, 1.0f);
  l.release = r.Number(j, "release", l.release, 0.0f, 10.0f);
  l.duty = r.Number(j, "duty", l.duty, 0.05f, 0.95f);
  if (j.contains("freq")) {
    const Json& f = j["freq"];
    if (f.is_number()) {
      l.freqStart = l.freqEnd = f.get<float>();
    } else if (f.is_array() && f.size() == 2 && f[0].is_number() && f[1].is_number()) {
      l.freqStart = f[0].get<float>();
      l.freqEnd = f[1].get<float>();
    } else {
      r.Fail("freq", "expected a number or [start, end]");
    }
    if (!(l.freqStart > 0.0f && l.freqStart < 20000.0f && l.freqEnd > 0.0f &&
          l.freqEnd < 20000.0f)) {
      r.Fail("freq", "frequencies must be within 0..20000 Hz");
    }
  }
  if (j.contains("vibrato")) {
    const Json& v = j["vibrato"];
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
      l.vibratoRate = v[0].get<float>();
      l.vibratoDepth = v[1].get<float>();
    } else {
      r.Fail("vibrato", "expected [rate Hz, depth]");
    }
  }
}

float Oscillator(Wave w, double phase, float duty, uint32_t& noise) {
  const double p = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine:
      return static_cast<float>(std::sin(kTwoPi * p));
    case Wave::Square:
      return p < duty ? 1.0f : -1.0f;
    case Wave::Saw:
      return static_cast<float>(2.0 * p - 1.0);
    case Wave::Triangle:
      return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    case Wave::Noise:
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      return static_cast<float>(noise & 0xffff) / 32767.5f - 1.0f;
  }
  return 0.0f;
}

float Envelope(const SynthLayer& l, float t) {
  if (t < 0.0f || t >= l.duration) return 0.0f;
  float level;
  if (t < l.attack)
    level = t / std::max(l.attack, 1e-6f);
  else if (t < l.attack + l.decay)
    level = 1.0f - (1.0f - l.sustain) * (t - l.attack) / std::max(l.decay, 1e-6f);
  else
    level = l.sustain;
  const float releaseStart = l.duration - l.release;
  if (t > releaseStart) level *= std::max(0.0f, (l.duration - t) / std::max(l.release, 1e-6f));
  return level;
}

// Adds one layer to the mix, growing the buffer when needed and never shrinking it, so layers may
// come in any order and overlap.
void RenderLayer(const SynthLayer& l, int rate, std::vector<float>& out) {
  const auto first = static_cast<size_t>(l.start * static_cast<float>(rate));
  const auto count = static_cast<size_t>(l.duration * static_cast<float>(rate));
  if (out.size() < first + count) out.resize(first + count, 0.0f);
  double phase = 0.0;
  // A fixed seed makes a noise layer come out identical on every render.
  uint32_t noise = 0x9E3779B9u;
  const double ratio = l.freqEnd / l.freqStart;
  for (size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    // The glide is even in pitch, not in hertz: from 200 to 800 Hz the halfway point is 200 *
    // 4^0.5 = 400 Hz.
    double f = l.freqStart * std::pow(ratio, t / l.duration);
    if (l.vibratoDepth > 0.0f) f *= 1.0 + l.vibratoDepth * std::sin(kTwoPi * l.vibratoRate * t);
    // Phase is summed step by step because the frequency varies; computing it as f * t would make
    // the wave jump whenever f changes.
    phase += f / rate;
    out[first + i] += Oscillator(l.wave, phase, l.duty, noise) * Envelope(l, t) * l.volume;
  }
}

}  // namespace

int ParseNote(const std::string& s) {
  if (s == "-" || s == "rest") return -1;
  if (s.size() < 2) return -2;
  static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  if (letter < 'A' || letter > 'G') return -2;
  int semis = kSemis[letter - 'A'];
  size_t i = 1;
  if (s[i] == '#') {
    ++semis;
    ++i;
  } else if (s[i] == 'b') {
    --semis;
    ++i;
  }
  if (i >= s.size()) return -2;
  int octave = 0;
  bool negative = false;
  if (s[i] == '-') {
    negative = true;
    ++i;
  }
  if (i >= s.size() || i + 1 < s.size() || !std::isdigit(static_cast<unsigned char>(s[i])))
    return -2;
  octave = (s[i] - '0') * (negative ? -1 : 1);
  const int midi = (octave + 1) * 12 + semis;
  return midi >= 0 && midi <= 127 ? midi : -2;
}

float NoteFrequency(int midi) {
  return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

float ClipDuration(const ClipDefinition& clip) {
  // An explicit length wins over the content, just as RenderClip cuts or pads to it.
  if (clip.length > 0.0f) return clip.length;
  float end = 0.0f;
  for (const SynthLayer& l : clip.layers) end = std::max(end, l.start + l.duration);
  for (const SynthSequence& seq : clip.sequences) {
    // Seconds per beat: tempo 120 gives 0.5, so "C4:1 -:2" advances t by 0.5 and then 1.0, to 1.5
    // s.
    const float beat = 60.0f / std::max(seq.tempo, 1.0f);
    float t = 0.0f;
    for (const auto& [note, beats] : seq.notes) {
      if (note >= 0) {
        const float d = std::min(seq.instrument.duration, beats * beat);
        end = std::max(end, seq.instrument.start + t + (d > 0.0f ? d : beats * beat));
      }
      t += beats * beat;
    }
    // Counts trailing rests too, matching the padding in RenderClip.
    end = std::max(end, t);
  }
  return end;
}

std::vector<float> RenderClip(const ClipDefinition& clip, int rate) {
  std::vector<float> out;
  for (const SynthLayer& l : clip.layers) RenderLayer(l, rate, out);
  for (const SynthSequence& seq : clip.sequences) {
    const float beat = 60.0f / std::max(seq.tempo, 1.0f);
    float t = 0.0f;
    for (const auto& [note, beats] : seq.notes) {
      if (note >= 0) {
        SynthLayer l = seq.instrument;
        l.start += t;
        l.duration = std::min(l.duration, beats * beat);
        if (l.duration <= 0.0f) l.duration = beats * beat;
        l.freqStart = l.freqEnd = NoteFrequency(note);
        RenderLayer(l, rate, out);
      }
      t += beats * beat;
    }
    // A loop keeps its full bar length even when it ends on a rest.
    const auto end = static_cast<size_t>(t * static_cast<float>(rate));
    if (out.size() < end) out.resize(end, 0.0f);
  }
  if (clip.length > 0.0f)
    out.resize(static_cast<size_t>(clip.length * static_cast<float>(rate)), 0.0f);
  // Keep the mix inside [-1, 1]: scale down the loudest peak rather than clip it.
  float peak = 0.0f;
  for (float s : out) peak = std::max(peak, std::abs(s));
  const float gain = clip.volume * (peak > 1.0f ? 1.0f / peak : 1.0f);
  for (float& s : out) s *= gain;
  return out;
}

bool SoundBank::LoadFile(const std::string& path, std::string* error) {
  std::string text;
  // An empty reason from ReadContentFile means the text was read.
  if (std::string why = ReadContentFile(path, text); !why.empty()) {
    if (error) *error = "cannot open sound parameters " + path + " (" + why + ")";
    return false;
  }
  return LoadText(text, path, error);
}

namespace {

// The engine hum's voice, over `hum` as it was.
bool ReadHum(const Json& h, HumDefinition& hum, Reader r) {
  hum.baseFrequency = r.Number(h, "base", hum.baseFrequency, 10.0f, 2000.0f);
  hum.maxPitch = r.Number(h, "maxPitch", hum.maxPitch, 1.0f, 10.0f);
  hum.noise = r.Number(h, "noise", hum.noise, 0.0f, 1.0f);
  hum.volume = r.Number(h, "volume", hum.volume, 0.0f, 1.0f);
  if (h.contains("harmonics")) {
    hum.harmonics.clear();
    if (!h["harmonics"].is_array())
      r.Fail("harmonics", "expected a list of numbers");
    else
      for (const Json& v : h["harmonics"]) {
        if (!v.is_number())
          r.Fail("harmonics", "expected a list of numbers");
        else
          hum.harmonics.push_back(v.get<float>());
      }
  }
  return r.ok;
}

// Notes as "C4:1 E4:0.5 -:1" (name:beats).
void ReadNotes(const std::string& notes, std::vector<std::pair<int, float>>& out, Reader& r) {
  std::istringstream ns(notes);
  std::string token;
  while (ns >> token) {
    const size_t colon = token.find(':');
    const std::string name = token.substr(0, colon);
    float beats = 1.0f;
    if (colon != std::string::npos) {
      try {
        beats = std::stof(token.substr(colon + 1));
      } catch (...) {
        beats = -1.0f;
      }
    }
    const int midi = ParseNote(name);
    if (midi == -2 || !(beats > 0.0f && beats <= 64.0f)) {
      r.Fail("notes", "bad note \"" + token + "\" (write name:beats, such as C4:1 or -:0.5)");
      break;
    }
    out.emplace_back(midi, beats);
  }
}

// One clip: its layers of sound and its sequences of notes; false when it has a fault.
bool ReadClip(const std::string& name, const Json& c, ClipDefinition& def, Reader r) {
  if (!c.is_object()) {
    r.Fail("clip", "expected an object");
    return false;
  }
  def.name = name;
  def.loop = c.value("loop", false);
  def.volume = r.Number(c, "volume", 1.0f, 0.0f, 4.0f);
  def.length = r.Number(c, "length", 0.0f, 0.0f, 600.0f);
  if (c.contains("layers")) {
    if (!c["layers"].is_array())
      r.Fail("layers", "expected a list");
    else
      for (const Json& lj : c["layers"]) {
        SynthLayer l;
        ReadLayer(lj, l, r);
        def.layers.push_back(l);
      }
  }
  if (c.contains("sequences")) {
    if (!c["sequences"].is_array())
      r.Fail("sequences", "expected a list");
    else
      for (const Json& sj : c["sequences"]) {
        SynthSequence seq;
        if (!sj.is_object()) {
          r.Fail("sequences", "each sequence is an object");
          break;
        }
        seq.tempo = r.Number(sj, "tempo", 120.0f, 20.0f, 400.0f);
        if (sj.contains("instrument")) ReadLayer(sj["instrument"], seq.instrument, r);
        ReadNotes(sj.value("notes", std::string()), seq.notes, r);
        def.sequences.push_back(seq);
      }
  }
  if (def.layers.empty() && def.sequences.empty())
    r.Fail("layers", "a clip needs layers or sequences");
  return r.ok;
}

}  // namespace

bool SoundBank::LoadText(const std::string& text, const std::string& source, std::string* error) {
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    if (error) *error = source + ": not a JSON object";
    return false;
  }
  Reader top{source, error};
  const int rate = static_cast<int>(top.Number(doc, "sampleRate", 44100.0f, 8000.0f, 96000.0f));
  HumDefinition hum = hum_;
  if (doc.contains("hum") && !ReadHum(doc["hum"], hum, Reader{source + ": hum", error}))
    return false;
  if (!doc.contains("clips") || !doc["clips"].is_object()) {
    if (error) *error = source + ": missing \"clips\" object";
    return false;
  }
  std::map<std::string, ClipDefinition> clips;
  for (auto it = doc["clips"].begin(); it != doc["clips"].end(); ++it) {
    ClipDefinition def;
    if (!ReadClip(it.key(), it.value(), def, Reader{source + ": clip '" + it.key() + "'", error}))
      return false;
    clips[def.name] = std::move(def);
  }
  clips_ = std::move(clips);
  hum_ = hum;
  sampleRate_ = rate;
  return true;
}

const ClipDefinition* SoundBank::Find(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

std::vector<std::string> SoundBank::names() const {
  std::vector<std::string> out;
  for (const auto& [n, c] : clips_) out.push_back(n);
  return out;
}

// Sets a target and leaves the current pitch alone; Render does the gliding. Speed 0 gives pitch 1
// and speed 1 gives maxPitch, so with maxPitch 3 a speed of 0.5 gives 2.
void HumVoice::SetEngineSpeed(float speed01) {
  target_ = 1.0f + (def_.maxPitch - 1.0f) * std::clamp(speed01, 0.0f, 1.0f);
}

void HumVoice::Render(float* out, int count) {
  // Glide about 80 ms toward the target pitch so that gear-like jumps do not click.
  const float glide = 1.0f - std::exp(-1.0f / (0.08f * static_cast<float>(rate_)));
  float norm = 0.0f;
  for (float h : def_.harmonics) norm += std::abs(h);
  norm = norm > 0.0f ? 1.0f / norm : 0.0f;
  for (int i = 0; i < count; ++i) {
    pitch_ += (target_ - pitch_) * glide;
    phase_ += static_cast<double>(def_.baseFrequency * pitch_) / rate_;
    if (phase_ > 1e6) phase_ -= std::floor(phase_);
    float s = 0.0f;
    for (size_t h = 0; h < def_.harmonics.size(); ++h) {
      s += def_.harmonics[h] *
           static_cast<float>(std::sin(kTwoPi * phase_ * static_cast<double>(h + 1)));
    }
    s *= norm;
    s += def_.noise * Oscillator(Wave::Noise, 0.0, 0.5f, noiseState_);
    out[i] = s * def_.volume;
  }
}

}  // namespace eng
