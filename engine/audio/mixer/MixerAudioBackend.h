#pragma once
// The audio model's real back end: voices of eng::AudioSystem played through
// SDL2_mixer. The clip named kHumClip is the engine hum, whose pitch (1 at idle up to
// the hum's maxPitch) follows SetPitch while it plays; other clips ignore pitch.

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/mixer/MixerDevice.h"

namespace eng {

class MixerAudioBackend : public AudioBackend {
 public:
  static constexpr const char* kHumClip = "engine_hum";

  // Opens the device (silent with one warning when none opens) and reads the sound
  // parameters; a broken parameter file is reported and leaves every clip silent.
  explicit MixerAudioBackend(const std::string& soundFile);
  ~MixerAudioBackend() override;

  void Play(const VoiceRequest& request) override;
  void Stop(VoiceId voice) override;
  void SetPaused(bool paused) override;
  void SetVolume(VoiceId voice, float volume) override;
  void SetPitch(VoiceId voice, float pitch) override;
  void Update(float dt) override;

  bool silent() const { return device_.silent(); }
  MixerDevice& device() { return device_; }

 private:
  struct Channel {
    int channel = -1;
    std::string clip;
  };
  MixerDevice device_;
  std::unordered_map<VoiceId, Channel> voices_;
};

}  // namespace eng
