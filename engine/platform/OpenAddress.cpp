#include "engine/platform/OpenAddress.h"

#include <cctype>
#include <cstdint>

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

// The address as it may appear in one log line: anything but printable ASCII shown as \xNN,
// and a long one cut short with its length, so that neither forged lines nor megabytes of
// address reach the log.
std::string Printable(std::string_view url) {
  static const char* kHex = "0123456789abcdef";
  constexpr std::size_t kShown = 160;
  std::string out;
  for (std::size_t i = 0; i < url.size() && i < kShown; ++i) {
    auto u = static_cast<unsigned char>(url[i]);
    if (u < 0x20 || u >= 0x7f || u == '\\') {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += char(u);
    }
  }
  if (url.size() > kShown) out += "... (" + std::to_string(url.size()) + " bytes)";
  return out;
}

// Why `url` is not well-formed UTF-8 text free of control characters (C0, DEL and the C1
// range), or empty when it is.
std::string TextFault(std::string_view url) {
  for (std::size_t i = 0; i < url.size();) {
    auto b = static_cast<unsigned char>(url[i]);
    if (b < 0x80) {
      if (b <= 0x20 || b == 0x7f) return "the address holds spaces or control characters";
      ++i;
      continue;
    }
    const int more = b >= 0xc2 && b <= 0xdf   ? 1
                     : b >= 0xe0 && b <= 0xef ? 2
                     : b >= 0xf0 && b <= 0xf4 ? 3
                                              : -1;
    if (more < 0 || i + std::size_t(more) >= url.size()) return "the address is not valid UTF-8";
    std::uint32_t cp = b & (0x3f >> more);
    for (int k = 1; k <= more; ++k) {
      auto c = static_cast<unsigned char>(url[i + std::size_t(k)]);
      if ((c & 0xc0) != 0x80) return "the address is not valid UTF-8";
      cp = (cp << 6) | (c & 0x3f);
    }
    const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[more] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
      return "the address is not valid UTF-8";
    if (cp >= 0x80 && cp <= 0x9f) return "the address holds spaces or control characters";
    i += std::size_t(more) + 1;
  }
  return {};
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
  if (url.size() > kMaxAddressBytes)
    return Refuse(url, "it is " + std::to_string(url.size()) + " bytes long, more than " +
                           std::to_string(kMaxAddressBytes));
  if (std::string fault = TextFault(url); !fault.empty())
    return Refuse(url, "scheme \"" + std::string(scheme) + ":\" but " + fault);
  const std::string address(url);
  auto& opener = State().opener;
  if (!opener) {
    Log::Info("Open address: " + Printable(address));
    return true;
  }
  if (opener(address)) return true;
  Log::Warning("Could not open address " + Printable(address));
  return false;
}

void SetAddressOpener(AddressOpener opener) {
  State().opener = std::move(opener);
}

void SetAllowedAddressSchemes(std::vector<std::string> schemes) {
  State().schemes = std::move(schemes);
}

const std::vector<std::string>& allowedAddressSchemes() {
  return State().schemes;
}

}  // namespace eng
