#include "engine/input/Bindings.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

namespace eng {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can give for non-ASCII bytes.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool KnownAction(const std::string& name) {
  return std::any_of(std::begin(kBindingActions), std::end(kBindingActions),
                     [&](const char* a) { return name == a; });
}

struct Section {
  const char* name;
  // Pointers to members let one loop reach the right map and the right name check for whichever
  // section it is on.
  std::map<std::string, BindingTarget> Bindings::*table;
  bool axes;  // entries give axes; otherwise keys or actions
  const std::function<bool(const std::string&)> BindingNames::*known;
  const char* device;
};

constexpr Section kSections[] = {
    {"keys", &Bindings::keys, false, &BindingNames::isKey, "key"},
    {"buttons", &Bindings::buttons, false, &BindingNames::isButton, "gamepad button"},
    {"padAxes", &Bindings::padAxes, true, &BindingNames::isPadAxis, "gamepad axis"},
};

// One entry's target; empty on success, else what is wrong with it.
std::string ParseTarget(const nlohmann::json& v, const Section& section, const BindingNames& names,
                        BindingTarget& out) {
  if (v.is_null()) return "";
  if (!v.is_object())
    return "needs an object such as {\"" + std::string(section.axes ? "axis" : "key") +
           "\": ...} or null";
  std::string problem;
  auto stringField = [&](const char* field) -> std::string {
    const auto it = v.find(field);
    if (it == v.end()) return "";
    if (!it->is_string() || it->get<std::string>().empty()) {
      problem = std::string(field) + " needs a name";
      return "";
    }
    return it->get<std::string>();
  };
  for (const auto& [field, value] : v.items()) {
    const bool allowed = section.axes ? (field == "axis" || field == "scale" || field == "deadZone")
                                      : (field == "key" || field == "action");
    if (!allowed) return "unknown field '" + field + "'";
  }
  if (section.axes) {
    out.kind = BindingTarget::Kind::Axis;
    out.name = stringField("axis");
    if (!problem.empty()) return problem;
    if (out.name.empty()) return "needs \"axis\"";
    if (names.isAxis && !names.isAxis(out.name)) return "no input axis '" + out.name + "'";
    for (const auto& [field, target] :
         {std::pair{"scale", &out.scale}, std::pair{"deadZone", &out.deadZone}}) {
      const auto it = v.find(field);
      if (it == v.end()) continue;
      if (!it->is_number()) return std::string(field) + " needs a number";
      *target = it->get<float>();
    }
    if (out.scale < -1 || out.scale > 1) return "scale needs a number from -1 to 1";
    if (out.deadZone < 0 || out.deadZone >= 1)
      return "deadZone needs a number from 0 up to (not including) 1";
    return "";
  }
  const std::string key = stringField("key"), action = stringField("action");
  if (!problem.empty()) return problem;
  if (key.empty() == action.empty()) return "needs exactly one of \"key\" and \"action\"";
  if (!key.empty()) {
    out.kind = BindingTarget::Kind::Key;
    out.name = Lower(key);
    return "";
  }
  if (!KnownAction(action)) return "no action '" + action + "' (known: fullscreen, debug-draw)";
  out.kind = BindingTarget::Kind::Action;
  out.name = action;
  return "";
}

}  // namespace

// Unbound entries overwrite as well, and inputs absent from `over` keep their present target.
void Bindings::Overlay(const Bindings& over) {
  for (const Section& s : kSections)
    for (const auto& [input, target] : over.*s.table) (this->*s.table)[input] = target;
}

bool ParseBindings(const std::string& text, const std::string& fileName, const BindingNames& names,
                   Bindings& out, std::vector<std::string>& errors) {
  const std::size_t before = errors.size();
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    errors.push_back(fileName + ": not a JSON object (is the file cut short or mistyped?)");
    return false;
  }
  Bindings parsed;
  for (const auto& [section, value] : j.items()) {
    const Section* s = nullptr;
    for (const Section& candidate : kSections)
      if (section == candidate.name) s = &candidate;
    if (!s) {
      errors.push_back(fileName + ": unknown section '" + section +
                       "' (known: keys, buttons, padAxes)");
      continue;
    }
    if (!value.is_object()) {
      errors.push_back(fileName + ": " + section + " needs an object of bindings");
      continue;
    }
    for (const auto& [rawInput, target] : value.items()) {
      const std::string input = Lower(rawInput);
      const std::string at = fileName + ": " + section + "." + rawInput + ": ";
      const auto& known = names.*s->known;
      if (known && !known(input)) {
        errors.push_back(at + "no " + s->device + " '" + rawInput + "'");
        continue;
      }
      BindingTarget t;
      const std::string why = ParseTarget(target, *s, names, t);
      if (!why.empty()) {
        errors.push_back(at + why);
        continue;
      }
      (parsed.*s->table)[input] = t;
    }
  }
  if (errors.size() != before) return false;
  out = std::move(parsed);
  return true;
}

}  // namespace eng
