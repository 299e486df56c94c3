/*
 * Keeps a list of voices with their own clocks and mirrors them to a replaceable back end. Start
 * reads the clip's length from AudioClips, and Advance moves the clocks, forwards changed volume
 * and pitch, and drops voices that have ended. A voice's end is decided here by the clock and not
 * by asking the back end, so timing works the same with the null one. Ids count upward and are not
 * reused, so a stale id finds nothing.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"

namespace eng {

struct AudioSystem::Voice {
  VoiceId id = 0;
  Ref<AudioSource> source;
  std::string clip;
  double duration = 1;  // seconds at pitch 1
  double position = 0;
  bool loop = false;
  float volumeScale = 1;
  // Last values given to the back end; Advance compares against them and sends only changes.
  float sentVolume = 1, sentPitch = 1;
};

namespace {
float EffectiveVolume(const AudioSource& s, float scale) {
  return s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f) * std::max(scale, 0.0f);
}
}  // namespace

AudioSystem::AudioSystem() : backend_(std::make_unique<NullAudioBackend>()) {}
AudioSystem::~AudioSystem() = default;

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  // The old back end must be told to stop before it is replaced, since the new one knows none of
  // these ids.
  for (auto& v : voices_) backend_->Stop(v->id);
  voices_.clear();
  backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
  // A fresh back end starts without the pause, so a pause already in force is handed on.
  if (paused_) backend_->SetPaused(true);
}

void AudioSystem::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  backend_->SetPaused(paused);
}

VoiceId AudioSystem::Start(AudioSource& source, const std::string& clip, float volumeScale,
                           bool loop) {
  auto v = std::make_unique<Voice>();
  v->id = nextVoice_++;
  v->source.Reset(&source);
  v->clip = clip;
  v->duration = AudioClips::Duration(clip);
  v->loop = loop;
  v->volumeScale = volumeScale;
  v->sentVolume = EffectiveVolume(source, volumeScale);
  v->sentPitch = source.pitch;
  backend_->Play({v->id, clip, v->sentVolume, v->sentPitch, loop});
  voices_.push_back(std::move(v));
  return voices_.back()->id;
}

void AudioSystem::StopVoice(VoiceId id) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](auto& v) { return v->id == id; });
  if (it == voices_.end()) return;
  backend_->Stop(id);
  voices_.erase(it);
}

void AudioSystem::StopSource(const AudioSource& source) {
  // Ids are gathered first because StopVoice erases from voices_, which would break a loop still
  // walking it.
  std::vector<VoiceId> ids;
  for (auto& v : voices_)
    if (v->source.raw() == &source) ids.push_back(v->id);
  for (VoiceId id : ids) StopVoice(id);
}

AudioSystem::Voice* AudioSystem::FindVoice(VoiceId id) {
  for (auto& v : voices_)
    if (v->id == id) return v.get();
  return nullptr;
}
const AudioSystem::Voice* AudioSystem::FindVoice(VoiceId id) const {
  for (auto& v : voices_)
    if (v->id == id) return v.get();
  return nullptr;
}

bool AudioSystem::HasVoices(const AudioSource& source) const {
  for (auto& v : voices_)
    if (v->source.raw() == &source) return true;
  return false;
}

bool AudioSystem::IsPlaying(VoiceId id) const {
  return id != 0 && FindVoice(id) != nullptr;
}

float AudioSystem::Position(VoiceId id) const {
  const Voice* v = FindVoice(id);
  return v ? float(v->position) : 0.0f;
}

void AudioSystem::Advance(float dt) {
  // Tolerance so that 50 frames of 0.02 s end a 1 s clip despite float steps.
  constexpr double kEpsilon = 1e-5;
  std::vector<VoiceId> ended;
  for (auto& v : voices_) {
    AudioSource* s = v->source.get();
    if (!s) {  // the source went away with its object
      ended.push_back(v->id);
      continue;
    }
    // Volume and pitch are forwarded before the pause check, so changes made during a pause have
    // already arrived when sound resumes.
    const float volume = EffectiveVolume(*s, v->volumeScale);
    if (volume != v->sentVolume) backend_->SetVolume(v->id, v->sentVolume = volume);
    if (s->pitch != v->sentPitch) backend_->SetPitch(v->id, v->sentPitch = s->pitch);
    if (paused_) continue;
    // At pitch 2 a frame of 0.02 s adds 0.04 s, so a 1 s clip ends after 25 frames. The absolute
    // value keeps the clock moving forward for a negative pitch.
    v->position += double(dt) * std::fabs(v->sentPitch);
    if (v->position + kEpsilon >= v->duration) {
      // Keeps the overshoot: a 1 s loop at 1.01 continues from about 0.01. AudioClips stores no
      // zero length, so the divisor is positive.
      if (v->loop)
        v->position = std::fmod(v->position + kEpsilon, v->duration);
      else
        ended.push_back(v->id);
    }
  }
  for (VoiceId id : ended) {
    // A clip that ran out has already gone quiet; only vanished sources need a Stop.
    auto it = std::find_if(voices_.begin(), voices_.end(), [&](auto& v) { return v->id == id; });
    if (!(*it)->source) backend_->Stop(id);
    voices_.erase(it);
  }
  backend_->Update(dt);
}

void AudioSystem::Draw() {
  Advance(Time::unscaledDeltaTime());
}

}  // namespace eng
