#include "game/core/GSF_ConsentScript.h"

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/data/Reflect.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Graphic.h"
#include "game/services/AdService.h"
#include "game/services/GameSettings.h"

namespace game {

void GSF_ConsentScript::Reflect(eng::data::Visitor& v) {
  v.Field("PrivacyPolicyLink", PrivacyPolicyLink);
  v.Field("TermConditionsLink", TermConditionsLink);
  v.Field("SplashScreen", SplashScreen);
  v.Field("linkNotice", linkNotice);
  v.Field("linkNoticeSeconds", linkNoticeSeconds, {0.5, 60});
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
    // Agreed before: straight on, without the dialog.
    InitializeAds(true);
    Leave();
    return;
  }
  if (dialog) dialog->SetActive(true);
}

void GSF_ConsentScript::InitializeAds(bool consent) {
  // Declining is not consent: the service starts with consent refused, and the dialog comes
  // back next launch. A player who agreed once passes on with consent granted.
  // No provider (the desktop): nothing to start; the ads facade says so at its first request.
  if (AdService* ads = AdService::Instance()) ads->Initialize(consent);
}

void GSF_ConsentScript::Leave() {
  // A misnamed splash scene would leave the player on an empty screen: keep the dialog.
  if (!eng::SceneManager::Exists(SplashScreen)) {
    eng::Log::Error("Consent screen " + gameObject().path() + ": SplashScreen names scene '" +
                    SplashScreen + "', which does not exist");
    // When a remembered agreement led here, Awake has not switched the dialog on yet, so it is
    // activated rather than just left as it is.
    if (dialog) dialog->SetActive(true);
    return;
  }
  if (dialog) dialog->SetActive(false);
  eng::SceneManager::LoadScene(SplashScreen);
}

void GSF_ConsentScript::Yes() {
  InitializeAds(true);
  eng::Prefs::Current().SetInt(kConsentKey, 1);
  Leave();
}

void GSF_ConsentScript::No() {
  InitializeAds(false);
  Leave();
}

void GSF_ConsentScript::openPrivacyPolicy() {
  Open(PrivacyPolicyLink, "the privacy policy");
}

void GSF_ConsentScript::openTermPolicy() {
  Open(TermConditionsLink, "the terms and conditions");
}

void GSF_ConsentScript::Open(const std::string& address, const char* what) {
  if (OpenLink(address, what)) return;
  // The platform has said why in the log; the player gets the address to read elsewhere.
  const std::string text =
      address.empty()
          ? std::string("Sorry, ") + what + " cannot be shown here."
          : std::string("Could not open ") + what + " here (no web browser). Read it at " + address;
  eng::Log::Info("Consent screen: showed the notice \"" + text + "\"");
  if (!linkNotice) return;
  if (eng::Text* label = linkNotice->GetComponentInChildren<eng::Text>(true)) label->text = text;
  linkNotice->SetActive(true);
  StartRoutine(HideNoticeLater(++*noticeShown_, linkNoticeSeconds));
}

// Hides the notice only if no later one has been shown. With 5 seconds each, notice 1 at time 0
// and notice 2 at time 3, the first routine wakes at 5, finds the counter at 2 and does nothing;
// the second hides the notice at 8.
eng::Routine GSF_ConsentScript::HideNoticeLater(int shown, float seconds) {
  co_await eng::WaitForSecondsRealtime(seconds);
  // A later notice keeps its own full time.
  if (shown == *noticeShown_ && linkNotice) linkNotice->SetActive(false);
}

}  // namespace game
