// Feeds arbitrary bytes to the cross-promotion list reader. Whatever it accepts must yield
// games that can be shown and opened: a store id for each, an icon under the account's
// folder, and a store address that the address check either passes or refuses cleanly.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/OpenAddress.h"
#include "game/services/GSF_CrossPromotion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    eng::Log::SetEcho(false);
    eng::SetAddressOpener([](const std::string&) { return true; });
    return true;
  }();
  (void)quiet;
  eng::Log::Clear();
  const std::string xml(reinterpret_cast<const char*>(data), size);
  std::vector<game::Games> games;
  const std::string fault =
      game::GSF_CrossPromotion::ParseGameList(xml, game::Developers::Vessik, games);
  if (!fault.empty() && !games.empty()) std::abort();  // a refused list yields nothing
  for (const game::Games& g : games) {
    if (g.BundleID.empty()) std::abort();
    if (g.Icon.rfind("CrossPromotion/Icons/Vessik/", 0) != 0) std::abort();
    (void)eng::OpenAddress("market://details?id=" + g.BundleID);
  }
  return 0;
}
