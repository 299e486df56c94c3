#pragma once
// eng::AudioSystem: the voices that are playing, their clocks, the global pause and the
// back end that makes them heard. Voices advance in real time (sounds go on while the
// game is frozen at time scale 0) in the Draw phase, after all game code of the frame.

#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"

namespace eng {

class AudioSource;

class AudioSystem : public EngineSystem {
 public:
  AudioSystem();
  ~AudioSystem() override;
  int order() const override { return 100; }
  void Draw() override;

  // Replaces the back end; voices already playing are not carried over.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }
  // The null back end, when that is the one in use (tests); otherwise null.
  NullAudioBackend* nullBackend() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

  void SetPaused(bool paused);
  bool paused() const { return paused_; }

  // Used by AudioSource.
  VoiceId Start(AudioSource& source, const std::string& clip, float volume, bool loop);
  void StopVoice(VoiceId voice);
  // Every voice of the source: its clip and its one-shots.
  void StopSource(const AudioSource& source);
  bool IsPlaying(VoiceId voice) const;
  float Position(VoiceId voice) const;
  int voiceCount() const { return int(voices_.size()); }
  bool HasVoices(const AudioSource& source) const;

  // Advances every voice by `dt` real seconds (Draw calls it with the frame's delta).
  void Advance(float dt);

 private:
  struct Voice;
  Voice* FindVoice(VoiceId id);
  const Voice* FindVoice(VoiceId id) const;

  std::unique_ptr<AudioBackend> backend_;
  std::vector<std::unique_ptr<Voice>> voices_;
  VoiceId nextVoice_ = 1;
  bool paused_ = false;
};

}  // namespace eng
