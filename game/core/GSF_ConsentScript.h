#pragma once
// Consent screen: the first scene of the program. Asks once for agreement to the privacy
// terms (remembered in the preference "IsFirsttime"), starts the ad-mediation service and
// loads the splash scene at once. Its second child is the dialog. When a page cannot be
// opened (no browser on the machine), a short notice shows where to read it instead.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace eng::data {
class Visitor;
}

namespace game {

class GSF_ConsentScript : public eng::Behaviour {
 public:
  static constexpr const char* kConsentKey = "IsFirsttime";

  // Empty addresses take the values of content/settings.json.
  std::string PrivacyPolicyLink;
  std::string TermConditionsLink;
  std::string SplashScreen = "SplashScreen";
  eng::Ref<eng::GameObject> dialog;
  // Shown for a few seconds when an address cannot be opened; its first Text below it says
  // why and gives the address. Optional.
  eng::Ref<eng::GameObject> linkNotice;
  float linkNoticeSeconds = 5.0f;

  void Awake() override;

  // Bound to the dialog's buttons.
  void Yes();
  void No();
  void openPrivacyPolicy();
  void openTermPolicy();

  void Reflect(eng::data::Visitor& v);

 private:
  void InitializeAds(bool consent);
  void Leave();
  void Open(const std::string& address, const char* what);
  eng::Routine HideNoticeLater(int shown, float seconds);
  eng::Fresh<int> noticeShown_;
};

}  // namespace game
