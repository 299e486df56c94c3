#pragma once
// Audio sources and the global pause. A source plays one clip at a time (Play restarts
// it) plus any number of one-shots. Everything a source was asked to do is recorded in
// log() for tests and the headless dump.

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace eng {

namespace data {
class Visitor;
}

class AudioSource : public Behaviour {
 public:
  std::string clip;
  bool playOnAwake = true;  // plays on every activation / enabling when a clip is set
  bool loop = false;
  bool mute = false;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback rate; a clip lasts duration / |pitch|

  // Starts `clip` from the beginning. Refused (with a warning) while the source is
  // disabled or its object inactive, or when no clip is set.
  void Play();
  // Ends every sound of this source (its clip and its one-shots).
  void Stop();
  // Plays `clipName` beside the main clip. Stop and disabling end one-shots too.
  void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f);

  // True from Play until Stop, disabling, or the end of a non-looping clip. A global
  // pause keeps it true: the clip holds and resumes.
  bool isPlaying() const;
  // Seconds into the current clip (0 when not playing).
  float time() const;

  int playCount() const { return state_.playCount; }
  // "play jump", "stop", "oneshot coin", "refused jump: disabled" ... oldest first.
  const std::vector<std::string>& log() const { return state_.log; }

  void Reflect(data::Visitor& v);
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // What this source is playing and was asked. A copy (Instantiate) starts afresh
  // rather than sharing the original's voice.
  struct PlayState {
    VoiceId voice = 0;
    int playCount = 0;
    std::vector<std::string> log;
    PlayState() = default;
    PlayState(const PlayState&) {}
    PlayState& operator=(const PlayState&) { return *this; }
  };
  PlayState state_;
};

// The listener of the scene; its pause is global to the current engine.
class AudioListener : public Behaviour {
 public:
  // Pauses or resumes every sound at once. Sources keep playing state and position.
  static void SetPause(bool paused);
  static bool paused();
};

}  // namespace eng
