#include "engine/tween/Args.h"

#include <cctype>

namespace eng::tween {

const std::string& Value::text() const {
  static const std::string kEmpty;
  return isString() ? std::get<std::string>(value_) : kEmpty;
}

std::string_view Value::kindName() const {
  if (isNumber()) return "number";
  if (isBool()) return "bool";
  if (isString()) return "text";
  if (isVec3()) return "vector";
  return "nothing";
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The cast matters: std::tolower is undefined for a negative char.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

Args::Args(std::initializer_list<Setting> settings) {
  for (const Setting& s : settings) Set(s.name, s.value);
}

Args& Args::Set(std::string_view name, Value value) {
  for (Setting& s : settings_)
    if (SameName(s.name, name)) {
      // The entry keeps its first spelling and place: "Time" followed by "time" leaves one "Time"
      // holding the newer value.
      s.value = std::move(value);
      return *this;
    }
  settings_.push_back({std::string(name), std::move(value)});
  return *this;
}

const Value* Args::Find(std::string_view name) const {
  for (const Setting& s : settings_)
    if (SameName(s.name, name)) return &s.value;
  return nullptr;
}

}  // namespace eng::tween
