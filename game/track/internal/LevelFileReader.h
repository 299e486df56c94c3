#pragma once
// The field reader of the level file format: reads the keys of one JSON object, each with its
// type and range, and collects a fault naming the file, the entry and the field for each one
// that is wrong or unknown. LevelFile.cpp reads the format with it; nothing else includes it.

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/Reflect.h"
#include "engine/data/internal/FieldLoader.h"

namespace game::levelfile {

using Json = nlohmann::json;

// Collects faults, each "file: where: field \"x\": what".
class Faults {
 public:
  Faults(std::string label, bool all) : label_(std::move(label)), all_(all) {}
  void Add(const std::string& where, const std::string& field, const std::string& what) {
    if (!all_ && !list.empty()) return;
    std::string line = label_ + ": ";
    if (!where.empty()) line += where + ": ";
    if (!field.empty()) line += "field \"" + field + "\": ";
    line += what;
    list.push_back(std::move(line));
  }
  bool stop() const { return !all_ && !list.empty(); }
  std::vector<std::string> list;

 private:
  std::string label_;
  bool all_;
};

// What a JSON value is, in a player's words ("a list", "a text"...).
inline std::string KindName(const Json& j) {
  // A number beyond a double's range, marked by the reader: named with its text.
  if (const std::string* token = eng::data::internal::OverflowToken(j))
    return *token + ", a number beyond the range the game can hold";
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a true/false";
    case Json::value_t::string:
      return "a text";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    default:
      return "a number";
  }
}

// "\"a\", \"b\"": the names of a list of choices, for messages.
template <class E>
std::string Quoted(const std::vector<std::pair<const char*, E>>& names) {
  std::string list;
  for (auto& [n, v] : names) list += std::string(list.empty() ? "" : ", ") + "\"" + n + "\"";
  return list;
}

// Reads the fields of one JSON object, refusing the ones it was not asked about.
class Reader {
 public:
  Reader(const Json& obj, std::string where, Faults& faults, std::string prefix = {})
      : obj_(obj), where_(std::move(where)), faults_(faults), prefix_(std::move(prefix)) {}

  bool ok() const { return obj_.is_object(); }
  bool Has(const std::string& key) {
    seen_.insert(key);
    return obj_.is_object() && obj_.contains(key);
  }
  const Json* Get(const std::string& key) {
    seen_.insert(key);
    if (!obj_.is_object()) return nullptr;
    auto it = obj_.find(key);
    return it == obj_.end() ? nullptr : &*it;
  }
  void Fault(const std::string& key, const std::string& what) {
    faults_.Add(where_, prefix_ + key, what);
  }
  std::string Field(const std::string& key) const { return prefix_ + key; }
  const std::string& where() const { return where_; }
  Faults& faults() { return faults_; }

  void Number(const std::string& key, float& out, float min, float max) {
    const Json* j = Get(key);
    if (!j) return;
    if (!j->is_number()) return Fault(key, std::string("expected a number, found ") + KindName(*j));
    const double v = j->get<double>();
    if (!(v >= min && v <= max))
      return Fault(key, "must be between " + Num(min) + " and " + Num(max) + ", found " + Num(v));
    out = float(v);
  }
  void Int(const std::string& key, int& out, eng::data::Range range) {
    Int(key, out, int(range.min), int(range.max));
  }
  void Int(const std::string& key, int& out, int min, int max) {
    const Json* j = Get(key);
    if (!j) return;
    if (!j->is_number_integer() &&
        !(j->is_number_float() && std::floor(j->get<double>()) == j->get<double>()))
      return Fault(key, std::string("expected a whole number, found ") + KindName(*j));
    const double v = j->get<double>();
    if (!(v >= min && v <= max))
      return Fault(key, "must be between " + std::to_string(min) + " and " + std::to_string(max) +
                            ", found " + Num(v));
    out = int(v);
  }
  void Bool(const std::string& key, bool& out) {
    const Json* j = Get(key);
    if (!j) return;
    if (!j->is_boolean())
      return Fault(key, std::string("expected true or false, found ") + KindName(*j));
    out = j->get<bool>();
  }
  void String(const std::string& key, std::string& out) {
    const Json* j = Get(key);
    if (!j) return;
    if (!j->is_string()) return Fault(key, std::string("expected a text, found ") + KindName(*j));
    out = j->get<std::string>();
  }
  // A text naming one item of a kind of content ("look", "effect"): refused when that kind's
  // list is known (eng::data::SetNameList) and does not hold it.
  void Named(const std::string& key, std::string& out, std::string_view kind) {
    const Json* j = Get(key);
    if (!j) return;
    if (!j->is_string()) return Fault(key, std::string("expected a text, found ") + KindName(*j));
    const std::string& name = j->get_ref<const std::string&>();
    if (const eng::data::NameList* known = eng::data::FindNameList(kind); known && !(*known)(name))
      return Fault(key, "unknown " + std::string(kind) + " \"" + name + "\"");
    out = name;
  }
  void Vec3(const std::string& key, eng::Vec3& out, float min, float max) {
    const Json* j = Get(key);
    if (!j) return;
    if (!ReadVec3(*j, out, min, max))
      Fault(key, "expected a list of three numbers between " + Num(min) + " and " + Num(max));
  }
  template <class E>
  void Choice(const std::string& key, E& out, const std::vector<std::pair<const char*, E>>& names) {
    const Json* j = Get(key);
    if (!j) return;
    for (auto& [n, v] : names) {
      if (j->is_string() && j->get<std::string>() == n) {
        out = v;
        return;
      }
    }
    Fault(key, (j->is_string() ? "unknown value \"" + j->get<std::string>() + "\""
                               : std::string("expected a text")) +
                   "; one of " + Quoted(names));
  }
  // A text that must be one of a registered enum's names, kept as the text.
  template <class E>
  void EnumName(const std::string& key, std::string& out) {
    const Json* j = Get(key);
    if (!j) return;
    if (j->is_string() && eng::data::EnumFromName<E>(j->get_ref<const std::string&>())) {
      out = j->get<std::string>();
      return;
    }
    std::string list;
    for (auto& [n, v] : eng::data::FindEnum(typeid(E))->values)
      list += (list.empty() ? "\"" : ", \"") + n + "\"";
    Fault(key, (j->is_string() ? "unknown value \"" + j->get<std::string>() + "\""
                               : std::string("expected a text")) +
                   "; one of " + list);
  }
  // Every key of the object that no read asked for is a fault (typos do not pass).
  void Finish() {
    if (!obj_.is_object()) return;
    for (auto it = obj_.begin(); it != obj_.end(); ++it)
      if (!seen_.count(it.key())) faults_.Add(where_, prefix_ + it.key(), "unknown field");
  }

  // [r, g, b] or [r, g, b, a], each 0 to 1; alpha 1 when left out.
  void Colour(const std::string& key, eng::Color& out) {
    const Json* j = Get(key);
    if (!j) return;
    if (!ReadColour(*j, out)) Fault(key, "expected [r, g, b] or [r, g, b, a], each 0 to 1");
  }
  static bool ReadColour(const Json& j, eng::Color& out) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    eng::Color c{1, 1, 1, 1};
    float* parts[4] = {&c.r, &c.g, &c.b, &c.a};
    for (std::size_t k = 0; k < j.size(); ++k) {
      if (!j[k].is_number()) return false;
      const double d = j[k].get<double>();
      if (!(d >= 0 && d <= 1)) return false;
      *parts[k] = float(d);
    }
    out = c;
    return true;
  }
  static bool ReadVec3(const Json& j, eng::Vec3& out, float min, float max) {
    if (!j.is_array() || j.size() != 3) return false;
    eng::Vec3 v;
    for (int i = 0; i < 3; ++i) {
      if (!j[i].is_number()) return false;
      const double d = j[i].get<double>();
      if (!(d >= min && d <= max)) return false;
      v[i] = float(d);
    }
    out = v;
    return true;
  }
  static std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }

 private:
  const Json& obj_;
  std::string where_;
  Faults& faults_;
  std::string prefix_;
  std::set<std::string> seen_;
};

}  // namespace game::levelfile
