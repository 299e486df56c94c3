#pragma once
// Cross-promotion panel: shows the games of one publisher account in turn (icon, and the
// name in the banner layout) and opens the shown game's store page when tapped. The game list
// is read once per process from content/CrossPromotion/Developers/<account>.xml; later panels
// reuse it, whichever account they name. An empty or unreadable list hides the panel.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace eng {
class Image;
class Text;
namespace data {
class Visitor;
}
}  // namespace eng

namespace game {

enum class Developers { Tamblor = 0, Vessik = 1, Orrindel = 2, Quillow = 3, Zennet = 4 };
enum class Promo { Banner = 0, Frame = 1 };

std::string_view DeveloperName(Developers developer);

struct Games {
  Games(std::string name, std::string icon, std::string bundleID, std::string appID);

  std::string Name;
  std::string Icon;  // sprite name: "CrossPromotion/Icons/<account>/<bundleid>"
  std::string BundleID;
  std::string AppID;  // read and kept; nothing uses it
};

class GSF_CrossPromotion : public eng::Behaviour {
 public:
  bool EnabePromotion = true;
  Developers Developr = Developers::Tamblor;
  Promo PromoType = Promo::Banner;
  float RepeatRate = 5;
  eng::Ref<eng::GameObject> PromotionPanel;
  eng::Ref<eng::GameObject> BannerPanel;
  eng::Ref<eng::GameObject> FramePanel;
  eng::Ref<eng::Image> Icon_banner;
  eng::Ref<eng::Image> Icon_frame;
  eng::Ref<eng::Text> Name_banner;

  void Start() override;

  // Appends the account's games to the process-wide list and marks it read.
  void GetGames();
  // Shows the game at the current position and moves to the next one. The first game is
  // shown from the start already; its first turn, a second in, keeps it.
  void RepeatPromo();
  // Bound to the panel's tap.
  void OpenPromoGame();

  void Reflect(eng::data::Visitor& v);

  const std::string& link() const { return promoLink; }
  const std::string& shownName() const { return promoName; }
  int nextIndex() const { return index; }
  static const std::vector<Games>& games() { return PromoGames; }
  // Forgets the process-wide list so the next panel reads it again (tests).
  static void ForgetGames();

  // The list file's text parsed into games; "" on success, else what is wrong.
  static std::string ParseGameList(const std::string& xml, Developers developer,
                                   std::vector<Games>& out);

 private:
  // Puts the game's icon (and name, in the banner) on the panel and points the tap at it.
  void Show(const Games& g);
  std::string DeveloperFile;
  static bool Initialized;
  static std::vector<Games> PromoGames;
  std::string promoLink;
  std::string promoName;
  int index = 0;
};

}  // namespace game
