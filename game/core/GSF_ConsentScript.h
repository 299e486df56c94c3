#pragma once
// Consent screen: the first scene of the program. Asks once for agreement to the privacy
// terms (remembered in the preference "IsFirsttime"), starts the ad-mediation service and
// loads the splash scene at once. Its second child is the dialog.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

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

  void Awake() override;

  // Bound to the dialog's buttons.
  void Yes();
  void No();
  void openPrivacyPolicy();
  void openTermPolicy();

  void Reflect(eng::data::Visitor& v);

 private:
  void InitializeAds();
  void Leave();
};

}  // namespace game
