/*
 * Makes both audio components known to the reflection layer by name, with Play and Stop callable
 * as operations.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioSource.h"
#include "engine/data/Reflect.h"

namespace eng {

void RegisterAudioTypes() {
  data::Register<AudioSource>("AudioSource")
      .Operation("Play", &AudioSource::Play)
      .Operation("Stop", &AudioSource::Stop);
  data::Register<AudioListener>("AudioListener");
}

}  // namespace eng
