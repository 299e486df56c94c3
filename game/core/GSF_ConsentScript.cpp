#include "game/core/GSF_ConsentScript.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/Reflect.h"
#include "engine/platform/Prefs.h"
#include "game/services/AdService.h"
#include "game/services/GameSettings.h"

namespace game {

void GSF_ConsentScript::Reflect(eng::data::Visitor& v) {
  v.Field("PrivacyPolicyLink", PrivacyPolicyLink);
  v.Field("TermConditionsLink", TermConditionsLink);
  v.Field("SplashScreen", SplashScreen);
}

void GSF_ConsentScript::Awake() {
  if (PrivacyPolicyLink.empty()) PrivacyPolicyLink = GameSettings::Get().privacyPolicyLink;
  if (TermConditionsLink.empty()) TermConditionsLink = GameSettings::Get().termsLink;

  eng::Transform& t = transform();
  if (t.childCount() > 1)
    dialog = &t.GetChild(1)->gameObject();
  else
    eng::Log::Warning("Consent screen " + gameObject().path() +
                      " has no dialog: it needs the dialog as its second child");

  if (eng::Prefs::Current().GetInt(kConsentKey) != 0) {
    No();  // agreed before: straight on, without the dialog
    return;
  }
  if (dialog) dialog->SetActive(true);
}

void GSF_ConsentScript::InitializeAds() {
  // The dialog grants consent either way; declining only brings it back next launch.
  if (AdService* ads = AdService::Instance())
    ads->Initialize(true);
  else
    eng::Log::Warning("Ad mediation service instance not found; ads stay off");
}

void GSF_ConsentScript::Leave() {
  // A misnamed splash scene would leave the player on an empty screen: keep the dialog.
  if (!eng::SceneManager::Exists(SplashScreen)) {
    eng::Log::Error("Consent screen " + gameObject().path() + ": SplashScreen names scene '" +
                    SplashScreen + "', which does not exist");
    if (dialog) dialog->SetActive(true);
    return;
  }
  if (dialog) dialog->SetActive(false);
  eng::SceneManager::LoadScene(SplashScreen);
}

void GSF_ConsentScript::Yes() {
  InitializeAds();
  eng::Prefs::Current().SetInt(kConsentKey, 1);
  Leave();
}

void GSF_ConsentScript::No() {
  InitializeAds();
  Leave();
}

void GSF_ConsentScript::openPrivacyPolicy() {
  OpenLink(PrivacyPolicyLink, "the privacy policy");
}

void GSF_ConsentScript::openTermPolicy() {
  OpenLink(TermConditionsLink, "the terms and conditions");
}

}  // namespace game
