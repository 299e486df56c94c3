/*
 * Keeps clip lengths in one process-wide table keyed by name; looking up a missing name gives the
 * default length instead of failing.
 */
#include "engine/audio/AudioClips.h"

#include <unordered_map>

namespace eng {

namespace {
// Built on first call, so it is ready even for callers running during static initialisation.
std::unordered_map<std::string, float>& Table() {
  static std::unordered_map<std::string, float> table;
  return table;
}
}  // namespace

void AudioClips::Register(std::string name, float seconds) {
  Table()[std::move(name)] = seconds > 0 ? seconds : kDefaultDuration;
}

bool AudioClips::Has(std::string_view name) {
  return Table().count(std::string(name)) != 0;
}

float AudioClips::Duration(std::string_view name) {
  auto it = Table().find(std::string(name));
  return it == Table().end() ? kDefaultDuration : it->second;
}

void AudioClips::Clear() {
  Table().clear();
}

}  // namespace eng
