#pragma once
// The SDL2_mixer back end: opens the audio device (or goes on silent with one warning),
// turns synthesised clips into mixer chunks, and plays them on channels with loop,
// volume, stop and a global pause. The engine hum runs as a channel effect so that its
// pitch follows the engine speed while it plays. SDL stays in the .cpp.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/mixer/Synth.h"

namespace eng {

class MixerDevice {
 public:
  MixerDevice();
  ~MixerDevice();
  MixerDevice(const MixerDevice&) = delete;
  MixerDevice& operator=(const MixerDevice&) = delete;

  // False (and silent from then on) when no device opens; one warning is logged.
  bool Open();
  bool silent() const { return !open_; }
  void Close();

  // Sound parameters (content/sounds/sounds.json). Clips are rendered on first use.
  bool LoadBank(const std::string& path, std::string* error);
  const SoundBank& bank() const { return bank_; }

  // Returns a channel id, or -1 when silent or the clip is unknown (warned once per name).
  int Play(const std::string& clip, bool loop, float volume);
  void Stop(int channel);
  bool IsPlaying(int channel) const;
  // True while `channel` still plays `clip` (a finished channel is reused by later sounds).
  bool IsPlaying(int channel, const std::string& clip) const;
  void SetVolume(int channel, float volume);
  // Global pause of every channel, the hum included.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }

  // The engine hum: a channel whose samples come from a HumVoice.
  int StartHum(float volume);
  void SetHumSpeed(float speed01);
  void StopHum();

  // Seconds of audio a clip lasts (0 when unknown).
  float ClipLength(const std::string& clip);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  SoundBank bank_;
  bool open_ = false;
  bool paused_ = false;
};

}  // namespace eng
