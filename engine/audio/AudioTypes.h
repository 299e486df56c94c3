#pragma once
// Registers the audio component types (AudioSource, AudioListener) with eng::data.
// Call once at start-up; calling again is harmless.

namespace eng {
void RegisterAudioTypes();
}
