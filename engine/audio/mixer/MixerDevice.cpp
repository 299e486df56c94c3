#include "engine/audio/mixer/MixerDevice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/AudioClips.h"
#include "engine/core/Log.h"

namespace eng {

struct MixerDevice::Impl {
  struct Chunk {
    // The mixer chunk points into this buffer without owning it, so the buffer must live unchanged
    // as long as the chunk.
    std::vector<Sint16> pcm;
    Mix_Chunk* chunk = nullptr;
    float seconds = 0.0f;
  };
  std::unordered_map<std::string, Chunk> chunks;
  std::set<std::string> warned;
  int rate = 44100;
  int channels = 2;
  std::unique_ptr<HumVoice> hum;
  // Written by the game thread and read by the audio callback, hence atomic. Relaxed order is
  // enough because no other data is published with it.
  std::atomic<float> humSpeed{0.0f};
  std::vector<float> humScratch;
  int humChannel = -1;
  Chunk humCarrier;  // a silent looping chunk the effect writes over
  bool audioInit = false;
  // Clip last started on each channel. Its size also sets how many channels Open allocates.
  std::vector<std::string> channelClip = std::vector<std::string>(32);

  static void HumEffect(int, void* stream, int len, void* udata) {
    auto* self = static_cast<Impl*>(udata);
    auto* out = static_cast<Sint16*>(stream);
    const int frames = len / static_cast<int>(sizeof(Sint16)) / self->channels;
    if (static_cast<int>(self->humScratch.size()) < frames)
      self->humScratch.resize(static_cast<size_t>(frames));
    self->hum->SetEngineSpeed(self->humSpeed.load(std::memory_order_relaxed));
    self->hum->Render(self->humScratch.data(), frames);
    for (int i = 0; i < frames; ++i) {
      const auto s = static_cast<Sint16>(
          std::clamp(self->humScratch[static_cast<size_t>(i)], -1.0f, 1.0f) * 32000.0f);
      for (int c = 0; c < self->channels; ++c) out[i * self->channels + c] = s;
    }
  }

  void Free(Chunk& c) {
    if (c.chunk) Mix_FreeChunk(c.chunk);
    c.chunk = nullptr;
  }

  bool Build(Chunk& c, const std::vector<float>& mono) {
    c.pcm.resize(mono.size() * static_cast<size_t>(channels));
    for (size_t i = 0; i < mono.size(); ++i) {
      const auto s = static_cast<Sint16>(std::clamp(mono[i], -1.0f, 1.0f) * 32000.0f);
      for (int ch = 0; ch < channels; ++ch)
        c.pcm[i * static_cast<size_t>(channels) + static_cast<size_t>(ch)] = s;
    }
    if (c.pcm.empty()) c.pcm.assign(static_cast<size_t>(channels) * 64, 0);
    c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()),
                                static_cast<Uint32>(c.pcm.size() * sizeof(Sint16)));
    c.seconds = static_cast<float>(mono.size()) / static_cast<float>(rate);
    return c.chunk != nullptr;
  }
};

namespace {

// On desktop Linux without a sound card or sound server, asking SDL for a device only makes
// the ALSA library print a page of errors before it fails; say it once ourselves instead.
bool SoundOutputLikely(std::string& why) {
#if defined(__linux__) && !defined(__ANDROID__)
  if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
  std::error_code ec;
  if (std::filesystem::exists("/dev/snd", ec)) return true;
  if (const char* rt = std::getenv("XDG_RUNTIME_DIR")) {
    const std::filesystem::path dir(rt);
    if (std::filesystem::exists(dir / "pulse" / "native", ec) ||
        std::filesystem::exists(dir / "pipewire-0", ec)) {
      return true;
    }
  }
  why = "no sound card or sound server";
  return false;
#else
  (void)why;
  return true;
#endif
}

}  // namespace

MixerDevice::MixerDevice() : impl_(std::make_unique<Impl>()) {}

MixerDevice::~MixerDevice() {
  Close();
}

bool MixerDevice::Open() {
  if (open_) return true;
  std::string why;
  if (!SoundOutputLikely(why)) {
    Log::Warning("No audio device (" + why + "); the game goes on silent");
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("No audio device (") + SDL_GetError() + "); the game goes on silent");
    return false;
  }
  impl_->audioInit = true;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    Log::Warning(std::string("No audio device (") + Mix_GetError() + "); the game goes on silent");
    // Each failure from here on undoes the steps already taken, because Close returns early while
    // open_ is false.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    impl_->audioInit = false;
    return false;
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // The device may settle on another rate or channel count than requested, and rendering must use
  // the real values or clips would play at the wrong speed.
  Mix_QuerySpec(&freq, &format, &channels);
  // Build and HumEffect write Sint16 samples directly, so no other format can be accepted.
  if (format != AUDIO_S16SYS) {
    Log::Warning("Audio device does not take 16-bit samples; the game goes on silent");
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    impl_->audioInit = false;
    return false;
  }
  impl_->rate = freq;
  impl_->channels = channels;
  Mix_AllocateChannels(static_cast<int>(impl_->channelClip.size()));
  open_ = true;
  return true;
}

void MixerDevice::Close() {
  if (!open_) return;
  StopHum();
  // Channels are halted before their chunks are freed, because the mixer thread reads the sample
  // data while a channel plays.
  Mix_HaltChannel(-1);
  for (auto& [name, c] : impl_->chunks) impl_->Free(c);
  impl_->chunks.clear();
  impl_->Free(impl_->humCarrier);
  Mix_CloseAudio();
  if (impl_->audioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  impl_->audioInit = false;
  open_ = false;
}

bool MixerDevice::LoadBank(const std::string& path, std::string* error) {
  if (!bank_.LoadFile(path, error)) return false;
  // The audio model ends non-looping voices by these lengths, also when silent.
  for (const std::string& name : bank_.names())
    AudioClips::Register(name, ClipDuration(*bank_.Find(name)));
  return true;
}

float MixerDevice::ClipLength(const std::string& clip) {
  const ClipDefinition* def = bank_.Find(clip);
  return def ? ClipDuration(*def) : 0.0f;
}

int MixerDevice::Play(const std::string& clip, bool loop, float volume) {
  if (!open_) return -1;
  auto it = impl_->chunks.find(clip);
  if (it == impl_->chunks.end()) {
    const ClipDefinition* def = bank_.Find(clip);
    if (!def) {
      if (impl_->warned.insert(clip).second) Log::Warning("Unknown sound clip \"" + clip + "\"");
      return -1;
    }
    Impl::Chunk c;
    if (!impl_->Build(c, RenderClip(*def, impl_->rate))) return -1;
    it = impl_->chunks.emplace(clip, std::move(c)).first;
    // QuickLoad keeps a pointer into pcm; the vector moved with its buffer intact.
  }
  const int channel = Mix_PlayChannel(-1, it->second.chunk, loop ? -1 : 0);
  if (channel < 0) return -1;
  if (static_cast<size_t>(channel) < impl_->channelClip.size())
    impl_->channelClip[static_cast<size_t>(channel)] = clip;
  Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  if (paused_) Mix_Pause(channel);
  return channel;
}

bool MixerDevice::IsPlaying(int channel, const std::string& clip) const {
  return IsPlaying(channel) && static_cast<size_t>(channel) < impl_->channelClip.size() &&
         impl_->channelClip[static_cast<size_t>(channel)] == clip;
}

void MixerDevice::Stop(int channel) {
  if (open_ && channel >= 0) Mix_HaltChannel(channel);
}

bool MixerDevice::IsPlaying(int channel) const {
  // Mix_Playing also counts paused channels, so a global pause does not make a sound look
  // finished.
  return open_ && channel >= 0 && Mix_Playing(channel) != 0;
}

void MixerDevice::SetVolume(int channel, float volume) {
  if (open_ && channel >= 0)
    Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void MixerDevice::SetPaused(bool paused) {
  paused_ = paused;
  if (!open_) return;
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

int MixerDevice::StartHum(float volume) {
  if (!open_) return -1;
  if (impl_->humChannel >= 0) return impl_->humChannel;
  if (!impl_->humCarrier.chunk)
    impl_->Build(impl_->humCarrier,
                 std::vector<float>(static_cast<size_t>(impl_->rate / 10), 0.0f));
  impl_->hum = std::make_unique<HumVoice>(bank_.hum(), impl_->rate);
  const int channel = Mix_PlayChannel(-1, impl_->humCarrier.chunk, -1);
  if (channel < 0) return -1;
  Mix_RegisterEffect(channel, &Impl::HumEffect, nullptr, impl_.get());
  if (static_cast<size_t>(channel) < impl_->channelClip.size())
    impl_->channelClip[static_cast<size_t>(channel)] = "#hum";
  Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  if (paused_) Mix_Pause(channel);
  impl_->humChannel = channel;
  return channel;
}

void MixerDevice::SetHumSpeed(float speed01) {
  impl_->humSpeed.store(speed01, std::memory_order_relaxed);
}

void MixerDevice::StopHum() {
  if (impl_->humChannel < 0) return;
  // The effect is removed before the halt, which ends the callbacks into the hum voice before the
  // channel is released for other sounds.
  Mix_UnregisterAllEffects(impl_->humChannel);
  Mix_HaltChannel(impl_->humChannel);
  impl_->humChannel = -1;
}

}  // namespace eng
