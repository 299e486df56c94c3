#pragma once
// eng::AudioClips: the names of the sound clips the game may play and how long each
// lasts. The mixer back end fills it from the clips it synthesises; an unregistered
// clip lasts kDefaultDuration so that headless runs still end non-looping sounds.

#include <string>
#include <string_view>

namespace eng {

class AudioClips {
 public:
  static constexpr float kDefaultDuration = 1.0f;

  // Seconds at pitch 1; a duration of zero or less is stored as kDefaultDuration.
  static void Register(std::string name, float seconds);
  static bool Has(std::string_view name);
  static float Duration(std::string_view name);
  static void Clear();
};

}  // namespace eng
