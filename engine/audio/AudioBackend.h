#pragma once
// The device side of audio. AudioSystem decides what plays; a back end makes it heard.
// The null back end (headless runs, tests) records every call; the SDL_mixer one lives
// in engine/audio/mixer.

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

using VoiceId = std::uint32_t;

struct VoiceRequest {
  VoiceId voice = 0;
  std::string clip;
  float volume = 1;  // 0..1, already 0 for a muted source
  float pitch = 1;
  bool loop = false;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Play(const VoiceRequest& request) = 0;
  // Stopping a voice that has already ended is harmless.
  virtual void Stop(VoiceId voice) = 0;
  // Global pause: every voice holds still and resumes where it was.
  virtual void SetPaused(bool paused) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual void SetPitch(VoiceId voice, float pitch) = 0;
  // Once a frame, after the model has advanced (real seconds).
  virtual void Update(float /*dt*/) {}
};

class NullAudioBackend : public AudioBackend {
 public:
  struct Call {
    std::string op;  // "play", "stop", "pause", "resume", "volume", "pitch"
    VoiceId voice = 0;
    std::string clip;
    float value = 0;
  };
  void Play(const VoiceRequest& r) override {
    calls.push_back({"play", r.voice, r.clip, r.volume});
  }
  void Stop(VoiceId v) override { calls.push_back({"stop", v, {}, 0}); }
  void SetPaused(bool p) override { calls.push_back({p ? "pause" : "resume", 0, {}, 0}); }
  void SetVolume(VoiceId v, float x) override { calls.push_back({"volume", v, {}, x}); }
  void SetPitch(VoiceId v, float x) override { calls.push_back({"pitch", v, {}, x}); }

  std::vector<Call> calls;
};

}  // namespace eng
