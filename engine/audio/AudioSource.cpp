#include "engine/audio/AudioSource.h"

#include <string_view>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Reflect.h"

namespace eng {

namespace {
AudioSystem* SystemOf(const Component& c) {
  Engine* e = c.gameObject().engine();
  return e ? &e->System<AudioSystem>() : nullptr;
}
}  // namespace

void AudioSource::Reflect(data::Visitor& v) {
  SKY_FIELD(v, clip);
  SKY_FIELD(v, playOnAwake);
  SKY_FIELD(v, loop);
  SKY_FIELD(v, mute);
  SKY_FIELD(v, volume, {0, 1});
  SKY_FIELD(v, pitch);
}

void AudioSource::Play() {
  const char* why = nullptr;
  if (clip.empty())
    why = "no clip";
  else if (!isActiveAndEnabled())
    why = enabled() ? "object inactive" : "disabled";
  AudioSystem* sys = SystemOf(*this);
  if (!why && !sys) why = "not in a scene";
  if (why) {
    state_.log.push_back("refused " + clip + ": " + why);
    // Switching a source off is how sound settings silence it: asking it to play is normal
    // then, not a fault worth a line in the log.
    if (std::string_view(why) == "disabled") return;
    Log::Warning("AudioSource on '" + gameObject().path() + "' cannot play " +
                 (clip.empty() ? std::string("(no clip)") : "\"" + clip + "\"") + ": " + why);
    return;
  }
  if (state_.voice) sys->StopVoice(state_.voice);
  state_.voice = sys->Start(*this, clip, 1.0f, loop);
  ++state_.playCount;
  state_.log.push_back("play " + clip);
}

void AudioSource::Stop() {
  if (AudioSystem* sys = SystemOf(*this)) sys->StopSource(*this);
  state_.voice = 0;
  state_.log.push_back("stop");
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  AudioSystem* sys = SystemOf(*this);
  if (clipName.empty() || !isActiveAndEnabled() || !sys) {
    state_.log.push_back("refused oneshot " + clipName);
    Log::Warning("AudioSource on '" + gameObject().path() + "' cannot play one-shot \"" + clipName +
                 "\": " + (clipName.empty() ? "no clip" : "disabled or inactive"));
    return;
  }
  // The returned id is dropped, so isPlaying and time do not reflect one-shots; StopSource still
  // finds them through their source.
  sys->Start(*this, clipName, volumeScale, false);
  ++state_.playCount;
  state_.log.push_back("oneshot " + clipName);
}

bool AudioSource::isPlaying() const {
  if (!state_.voice) return false;
  Engine* e = gameObject().engine();
  AudioSystem* sys = e ? e->FindSystem<AudioSystem>() : nullptr;
  return sys && sys->IsPlaying(state_.voice);
}

float AudioSource::time() const {
  Engine* e = gameObject().engine();
  AudioSystem* sys = e ? e->FindSystem<AudioSystem>() : nullptr;
  return sys && state_.voice ? sys->Position(state_.voice) : 0.0f;
}

// The system is made here rather than at the first Play, which may come from inside an
// engine phase that walks the system list.
void AudioSource::Awake() {
  SystemOf(*this);
}

void AudioSource::OnEnable() {
  if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnDisable() {
  Engine* e = gameObject().engine();
  AudioSystem* sys = e ? e->FindSystem<AudioSystem>() : nullptr;
  // Asking HasVoices first keeps "stop" out of the log when nothing was sounding, and it also
  // catches one-shots, which state_.voice does not track.
  if (sys && sys->HasVoices(*this)) Stop();
  state_.voice = 0;
}

void AudioSource::OnDestroy() {
  if (Engine* e = gameObject().engine())
    if (auto* sys = e->FindSystem<AudioSystem>()) sys->StopSource(*this);
  state_.voice = 0;
}

void AudioListener::SetPause(bool paused) {
  if (Engine* e = Engine::CurrentOrNull()) e->System<AudioSystem>().SetPaused(paused);
}

bool AudioListener::paused() {
  Engine* e = Engine::CurrentOrNull();
  auto* sys = e ? e->FindSystem<AudioSystem>() : nullptr;
  return sys && sys->paused();
}

}  // namespace eng
