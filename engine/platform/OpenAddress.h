#pragma once
// eng::OpenAddress: hands a web or store address to the platform (browser, store app).
// Only allowed schemes pass; the opening itself is injected by the back end (SDL's own call on
// a real device), never a shell. Headless, the default opener only logs the address.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

using AddressOpener = std::function<bool(const std::string& url)>;

// Longest address handed on; store and web pages of the game are far shorter.
inline constexpr std::size_t kMaxAddressBytes = 2048;

// True when the address was allowed and the opener reports success. Refused addresses (a
// scheme not allowed, no scheme, nothing after the scheme, longer than kMaxAddressBytes,
// control characters or spaces, text that is not UTF-8) log a warning
// "Refused to open address <url>: ..." naming the scheme. Every logged address is escaped
// (anything but printable ASCII as \xNN) and cut short when long.
bool OpenAddress(std::string_view url);

// Replaces the opener; an empty function restores the default, which logs
// "Open address: <url>" and returns true.
void SetAddressOpener(AddressOpener opener);

// Schemes without the colon, compared without regard to case. Default {"https", "market"}.
void SetAllowedAddressSchemes(std::vector<std::string> schemes);
const std::vector<std::string>& allowedAddressSchemes();

}  // namespace eng
