#pragma once
// eng::tween::Args: the table of named settings a tween starts from, such as
//   {{"x", 2.0f}, {"time", 0.5f}, {"easetype", "easeOutBack"}, {"loopType", "pingPong"}}.
// Names are matched without regard to case ("easeType" is "easetype"); setting a name
// twice keeps the last value. Which names a tween reads is listed in Tween.h.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Math.h"

namespace eng::tween {

// One setting's value: a number, a flag, a text or a 3-vector.
class Value {
 public:
  Value() = default;
  Value(int v) : value_(double(v)) {}
  Value(float v) : value_(double(v)) {}
  Value(double v) : value_(v) {}
  Value(bool v) : value_(v) {}
  Value(const char* v) : value_(std::string(v)) {}
  Value(std::string_view v) : value_(std::string(v)) {}
  Value(std::string v) : value_(std::move(v)) {}
  Value(const Vec3& v) : value_(v) {}

  bool isNumber() const { return std::holds_alternative<double>(value_); }
  bool isBool() const { return std::holds_alternative<bool>(value_); }
  bool isString() const { return std::holds_alternative<std::string>(value_); }
  bool isVec3() const { return std::holds_alternative<Vec3>(value_); }

  // The stored value; the wrong kind gives the zero of the asked kind.
  double number() const { return isNumber() ? std::get<double>(value_) : 0.0; }
  bool flag() const { return isBool() && std::get<bool>(value_); }
  const std::string& text() const;
  Vec3 vec3() const { return isVec3() ? std::get<Vec3>(value_) : Vec3(0); }

  // "number", "bool", "text", "vector" or "nothing", for messages.
  std::string_view kindName() const;

 private:
  std::variant<std::monostate, double, bool, std::string, Vec3> value_;
};

struct Setting {
  std::string name;
  Value value;
};

class Args {
 public:
  Args() = default;
  Args(std::initializer_list<Setting> settings);

  Args& Set(std::string_view name, Value value);
  // Null when the name is not set.
  const Value* Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  std::size_t size() const { return settings_.size(); }
  const std::vector<Setting>& settings() const { return settings_; }

 private:
  std::vector<Setting> settings_;
};

// Case-insensitive comparison of setting names.
bool SameName(std::string_view a, std::string_view b);

}  // namespace eng::tween
