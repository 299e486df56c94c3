#include "engine/platform/internal/PrefsFormat.h"

#include "engine/platform/Files.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace eng::internal {
namespace {

using nlohmann::json;

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

bool ReadValue(const std::string& key, const json& v, Prefs::Value& out, std::string* error) {
  switch (v.type()) {
    case json::value_t::number_integer: {
      auto n = v.get<std::int64_t>();
      if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return Fail(error,
                    "key \"" + key + "\": integer " + std::to_string(n) + " does not fit an int");
      out = int(n);
      return true;
    }
    case json::value_t::number_unsigned: {
      auto n = v.get<std::uint64_t>();
      if (n > std::uint64_t(std::numeric_limits<int>::max()))
        return Fail(error,
                    "key \"" + key + "\": integer " + std::to_string(n) + " does not fit an int");
      out = int(n);
      return true;
    }
    case json::value_t::number_float: {
      double d = v.get<double>();
      if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
        return Fail(error, "key \"" + key + "\": number " + v.dump() + " does not fit a float");
      out = float(d);
      return true;
    }
    case json::value_t::string:
      out = v.get<std::string>();
      return true;
    default:
      return Fail(error, "key \"" + key + "\": a " + std::string(v.type_name()) +
                             " is not an int, float or string");
  }
}

}  // namespace

std::optional<Prefs::Values> ParsePrefs(std::string_view text, std::string* error) {
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    // Not only parse_error: a number too large for a double ("1e400") throws out_of_range.
    // The library's "[json.exception.parse_error.101] " tag means nothing to a player.
    std::string what = e.what();
    if (what.starts_with("[json.exception.")) {
      if (auto end = what.find("] "); end != std::string::npos) what.erase(0, end + 2);
    }
    if (what.size() > 200) what = what.substr(0, 200) + "...";  // it quotes the text read
    if (const std::string overflow = DescribeNumberOverflow(text, what); !overflow.empty())
      Fail(error, overflow);
    else
      Fail(error, "not valid JSON: " + what);
    return std::nullopt;
  }
  if (!doc.is_object()) {
    Fail(error, std::string("expected a JSON object, found a ") + doc.type_name());
    return std::nullopt;
  }
  Prefs::Values values;
  for (const auto& [key, v] : doc.items()) {
    Prefs::Value value;
    if (!ReadValue(key, v, value, error)) return std::nullopt;
    values.emplace(key, std::move(value));
  }
  return values;
}

std::string SerialisePrefs(const Prefs::Values& values) {
  json doc = json::object();
  for (const auto& entry : values) {
    const std::string& key = entry.first;  // a named reference: clang 14 cannot capture bindings
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, float>)
            doc[key] = double(v);  // a double keeps the float's exact value in the text
          else
            doc[key] = v;
        },
        entry.second);
  }
  // The store refuses text that is not UTF-8, so nothing is replaced here in practice; the
  // handler only guarantees that serialising never throws.
  return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace eng::internal
