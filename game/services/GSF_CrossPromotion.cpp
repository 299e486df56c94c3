#include "game/services/GSF_CrossPromotion.h"

#include <optional>
#include <pugixml.hpp>
#include <utility>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "engine/platform/Files.h"
#include "engine/ui/Graphic.h"
#include "game/services/GameSettings.h"

namespace game {

bool GSF_CrossPromotion::Initialized = false;
std::vector<Games> GSF_CrossPromotion::PromoGames;

std::string_view DeveloperName(Developers developer) {
  switch (developer) {
    case Developers::Tamblor:
      return "Tamblor";
    case Developers::Vessik:
      return "Vessik";
    case Developers::Orrindel:
      return "Orrindel";
    case Developers::Quillow:
      return "Quillow";
    case Developers::Zennet:
      return "Zennet";
  }
  // Reached only by a value outside the enum; the empty name then leaves the list path ending in
  // "Developers/.xml".
  return {};
}

Games::Games(std::string name, std::string icon, std::string bundleID, std::string appID)
    : Name(std::move(name)),
      Icon(std::move(icon)),
      BundleID(std::move(bundleID)),
      AppID(std::move(appID)) {}

void GSF_CrossPromotion::Reflect(eng::data::Visitor& v) {
  v.Field("EnabePromotion", EnabePromotion);
  v.Field("Developr", Developr);
  v.Field("PromoType", PromoType);
  v.Field("RepeatRate", RepeatRate);
  v.Field("PromotionPanel", PromotionPanel);
  v.Field("BannerPanel", BannerPanel);
  v.Field("FramePanel", FramePanel);
  v.Field("Icon_banner", Icon_banner);
  v.Field("Icon_frame", Icon_frame);
  v.Field("Name_banner", Name_banner);
}

void GSF_CrossPromotion::ForgetGames() {
  PromoGames.clear();
  Initialized = false;
}

// Both failure returns come before the first append, so on an error the output vector is
// unchanged. On success games are added after whatever it already held.
std::string GSF_CrossPromotion::ParseGameList(const std::string& xml, Developers developer,
                                              std::vector<Games>& out) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
  if (!parsed)
    return std::string("not valid XML: ") + parsed.description() + " at byte " +
           std::to_string(parsed.offset);
  // pugixml accepts several top-level elements; with two of them, the games under the first are
  // ignored.
  pugi::xml_node root;  // the last top-level element
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_element) root = n;
  if (!root) return "no root element";

  const std::string iconFolder =
      "CrossPromotion/Icons/" + std::string(DeveloperName(developer)) + "/";
  int position = 0;
  for (pugi::xml_node game = root.first_child(); game; game = game.next_sibling()) {
    if (game.type() != pugi::node_element) continue;
    // Counts skipped entries too, so the warning gives the place in the file. With three games and
    // no bundleid in the second, it names game 2 and two games are appended.
    ++position;
    // A missing child yields an empty string in pugixml, so an absent bundleid and an empty one
    // are treated alike.
    const std::string bundle = game.child("bundleid").child_value();
    if (bundle.empty()) {
      // Without a store id the entry cannot be opened; skip it rather than promote nothing.
      eng::Log::Warning("Cross-promotion list: game " + std::to_string(position) +
                        " has no bundleid and is skipped");
      continue;
    }
    // Only the bundle id is required: a missing name or appid is stored as an empty string.
    out.emplace_back(game.child("name").child_value(), iconFolder + bundle, bundle,
                     game.child("appid").child_value());
  }
  return {};
}

// Nothing is cleared first, so a second call without ForgetGames in between lists the games twice.
void GSF_CrossPromotion::GetGames() {
  const std::string resource = "CrossPromotion/Developers/" + std::string(DeveloperName(Developr));
  const std::string path = eng::ContentPath(resource + ".xml");
  if (std::optional<std::string> text = eng::ReadTextFile(path)) {
    DeveloperFile = std::move(*text);
    // Parsed into a local list and joined to the shared one only when no fault is reported.
    std::vector<Games> read;
    const std::string fault = ParseGameList(DeveloperFile, Developr, read);
    if (fault.empty())
      PromoGames.insert(PromoGames.end(), read.begin(), read.end());
    else
      eng::Log::Warning("Cross-promotion list " + path + " is " + fault);
  } else {
    eng::Log::Warning("Cross-promotion list " + path + " not found");
  }
  Initialized = true;  // read once per process, also when it failed
}

void GSF_CrossPromotion::Start() {
  if (!Initialized) GetGames();

  if (!EnabePromotion) {
    if (PromotionPanel) PromotionPanel->SetActive(false);
    return;
  }
  if (PromoGames.empty()) {
    // Nothing to show: a panel without a game would open nothing when tapped.
    eng::Log::Warning("Cross-promotion panel " + gameObject().path() +
                      " hidden: the game list is empty");
    if (PromotionPanel) PromotionPanel->SetActive(false);
    return;
  }
  if (RepeatRate > 0) {
    InvokeRepeating([this] { RepeatPromo(); }, 1.0f, RepeatRate);
  } else {
    eng::Log::Warning("Cross-promotion panel " + gameObject().path() +
                      ": RepeatRate must be above 0; showing the first game only");
    Invoke([this] { RepeatPromo(); }, 1.0f);
  }
  if (PromotionPanel) PromotionPanel->SetActive(true);
  const bool frame = PromoType == Promo::Frame;
  if (FramePanel) FramePanel->SetActive(frame);
  if (BannerPanel) BannerPanel->SetActive(!frame);
  // The first game is there from the start, so the panel never shows an empty icon (a plain
  // white square) while its first turn waits; that turn shows the same game again.
  Show(PromoGames.front());
}

void GSF_CrossPromotion::RepeatPromo() {
  if (PromoGames.empty()) return;
  if (index < 0 || index >= int(PromoGames.size())) index = 0;
  Show(PromoGames[std::size_t(index)]);
  index = index == int(PromoGames.size()) - 1 ? 0 : index + 1;
}

void GSF_CrossPromotion::Show(const Games& g) {
  if (PromoType == Promo::Frame) {
    if (Icon_frame) Icon_frame->sprite = g.Icon;
    promoName = g.Name;
  } else {
    if (Icon_banner) Icon_banner->sprite = g.Icon;
    promoName = g.Name;
    if (Name_banner) Name_banner->text = g.Name;
  }
  promoLink = GameSettings::Get().storePagePrefix + g.BundleID;
}

void GSF_CrossPromotion::OpenPromoGame() {
  if (promoLink.empty()) {
    eng::Log::Info("Cross-promotion: no game shown yet, nothing to open");
    return;
  }
  OpenLinkOrShow(promoLink, "the promoted game");
}

}  // namespace game
