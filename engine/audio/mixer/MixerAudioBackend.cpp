#include "engine/audio/mixer/MixerAudioBackend.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

MixerAudioBackend::MixerAudioBackend(const std::string& soundFile) {
  std::string error;
  // Loading comes before opening and does not depend on it, so clip lengths get registered even on
  // a machine without sound.
  if (!device_.LoadBank(soundFile, &error)) Log::Error(error);
  device_.Open();
}

MixerAudioBackend::~MixerAudioBackend() {
  device_.Close();
}

void MixerAudioBackend::Play(const VoiceRequest& r) {
  Stop(r.voice);
  Channel c;
  c.clip = r.clip;
  if (r.clip == kHumClip) {
    c.channel = device_.StartHum(r.volume);
    c.clip = "#hum";
    SetPitch(r.voice, r.pitch);
  } else {
    c.channel = device_.Play(r.clip, r.loop, r.volume);
  }
  // A refused sound leaves no entry, and later calls for that voice then do nothing.
  if (c.channel >= 0) voices_[r.voice] = c;
}

void MixerAudioBackend::Stop(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  // Only stop the channel if it still plays this voice's clip; otherwise it was reused.
  if (it->second.clip == "#hum")
    device_.StopHum();
  else if (device_.IsPlaying(it->second.channel, it->second.clip))
    device_.Stop(it->second.channel);
  voices_.erase(it);
}

void MixerAudioBackend::SetPaused(bool paused) {
  device_.SetPaused(paused);
}

void MixerAudioBackend::SetVolume(VoiceId voice, float volume) {
  auto it = voices_.find(voice);
  if (it != voices_.end() && device_.IsPlaying(it->second.channel, it->second.clip)) {
    device_.SetVolume(it->second.channel, volume);
  }
}

void MixerAudioBackend::SetPitch(VoiceId voice, float pitch) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || it->second.clip != "#hum") return;
  const float maxPitch = std::max(device_.bank().hum().maxPitch, 1.0001f);
  // Maps pitch 1..maxPitch to 0..1: with maxPitch 2, pitch 1.5 gives 0.5. The 1.0001 floor above
  // avoids dividing by zero when maxPitch is 1.
  device_.SetHumSpeed((pitch - 1.0f) / (maxPitch - 1.0f));
}

void MixerAudioBackend::Update(float) {
  // Forget voices whose channel has finished, so the map does not grow.
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (it->second.clip != "#hum" && !device_.IsPlaying(it->second.channel, it->second.clip))
      it = voices_.erase(it);
    else
      ++it;
  }
}

}  // namespace eng
