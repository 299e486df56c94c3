#include "engine/platform/OpenAddress.h"

#include <cctype>

#include "engine/core/Log.h"

namespace eng {
namespace {

struct AddressState {
  AddressOpener opener;
  std::vector<std::string> schemes{"https", "market"};
};

AddressState& State() {
  static AddressState state;
  return state;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The address as it may appear in one log line: control bytes shown as \xNN.
std::string Printable(std::string_view url) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// The scheme as the generic URI syntax writes it: a letter, then letters, digits, '+', '-'
// or '.', up to the first ':'. Empty when the address does not start with one.
std::string_view SchemeOf(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
  for (size_t i = 1; i < colon; ++i) {
    auto c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return url.substr(0, colon);
}

bool Refuse(std::string_view url, const std::string& why) {
  Log::Warning("Refused to open address " + Printable(url) + ": " + why);
  return false;
}

}  // namespace

bool OpenAddress(std::string_view url) {
  std::string_view scheme = SchemeOf(url);
  if (scheme.empty()) return Refuse(url, "it has no scheme");
  const std::string lower = Lower(scheme);
  bool allowed = false;
  for (const auto& s : State().schemes) allowed = allowed || Lower(s) == lower;
  if (!allowed) return Refuse(url, "scheme \"" + std::string(scheme) + ":\" is not allowed");
  if (url.size() == scheme.size() + 1)
    return Refuse(url, "scheme \"" + std::string(scheme) + ":\" with nothing after it");
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f)
      return Refuse(url, "scheme \"" + std::string(scheme) +
                             ":\" but the address holds spaces or control characters");
  }
  const std::string address(url);
  auto& opener = State().opener;
  if (!opener) {
    Log::Info("Open address: " + address);
    return true;
  }
  if (opener(address)) return true;
  Log::Warning("Could not open address " + address);
  return false;
}

void SetAddressOpener(AddressOpener opener) { State().opener = std::move(opener); }

void SetAllowedAddressSchemes(std::vector<std::string> schemes) {
  State().schemes = std::move(schemes);
}

const std::vector<std::string>& allowedAddressSchemes() { return State().schemes; }

}  // namespace eng
