#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/OpenAddress.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Graphic.h"
#include "game/core/GSF_ConsentScript.h"
#include "game/services/AdService.h"
#include "tests/game/core/CoreTest.h"
#include "tests/game/core/FakeScenes.h"
#include "tests/game/core/SimpleRecordingAds.h"

namespace game {
namespace {

namespace fs = std::filesystem;

using gametest::SimpleRecordingAds;

class Consent : public gametest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    auto a = std::make_unique<SimpleRecordingAds>();
    // The pointer is taken before ownership moves to the service, and stays usable until TearDown
    // clears the instance.
    ads = a.get();
    AdService::SetInstance(std::move(a));
  }

  // One launch: a fresh engine and preference store over the same data folder.
  GSF_ConsentScript& Launch(bool withDialog = true) {
    // The old engine goes before the preference store is replaced. References and pointers from an
    // earlier launch are dead from here on.
    engine.reset();
    OpenPrefs();
    eng::EngineOptions options;
    // Only these two names can be opened, each in a single build step. Any other splash name
    // fails.
    options.scenes = std::make_unique<gametest::FakeScenes>(
        std::map<std::string, int>{{"Consent", 1}, {"MySplashScreen", 1}});
    engine = std::make_unique<eng::Engine>(std::move(options));
    engine->LoadSceneNow("Consent");
    root = &engine->CreateGameObject("ConsentRoot");
    root->SetActive(false);  // children first, so Awake finds the dialog
    // The script looks for the dialog as the root's second child, so the background has to be
    // created first.
    engine->CreateGameObject("Background", &root->transform());
    if (withDialog) {
      dialog = &engine->CreateGameObject("Dialog", &root->transform());
      // Starts hidden, so a visible dialog proves that the script showed it.
      dialog->SetActive(false);
    }
    auto& consent = root->AddComponent<GSF_ConsentScript>();
    // Set while the root is still inactive, so the script has its target scene before it wakes.
    consent.SplashScreen = "MySplashScreen";
    root->SetActive(true);
    return consent;
  }

  SimpleRecordingAds* ads = nullptr;
  eng::GameObject* root = nullptr;
  eng::GameObject* dialog = nullptr;
};

TEST_F(Consent, AgreeingIsRememberedAndTheNextLaunchSkipsTheDialog) {
  GSF_ConsentScript& consent = Launch();
  EXPECT_TRUE(dialog->activeSelf());
  EXPECT_TRUE(ads->inits.empty());
  engine->Frame();
  EXPECT_EQ(engine->activeSceneName(), "Consent");  // waits for a button

  consent.Yes();
  EXPECT_FALSE(dialog->activeSelf());
  EXPECT_EQ(ads->inits, std::vector<bool>{true});
  EXPECT_EQ(eng::Prefs::Current().GetInt("IsFirsttime"), 1);
  engine->Frame();
  EXPECT_EQ(engine->activeSceneName(), "MySplashScreen");

  Launch();
  EXPECT_FALSE(dialog->activeSelf());
  // The second entry appears before any button is pressed: the remembered answer alone starts the
  // ads.
  EXPECT_EQ(ads->inits, (std::vector<bool>{true, true}));
  engine->Frame();
  EXPECT_EQ(engine->activeSceneName(), "MySplashScreen");
}

TEST_F(Consent, DecliningPassesOnButAsksAgainNextLaunch) {
  Launch().No();
  EXPECT_EQ(ads->inits, std::vector<bool>{false});  // declining is not consent
  EXPECT_FALSE(eng::Prefs::Current().HasKey("IsFirsttime"));
  engine->Frame();
  EXPECT_EQ(engine->activeSceneName(), "MySplashScreen");

  Launch();
  EXPECT_TRUE(dialog->activeSelf());
  engine->Frame();
  EXPECT_EQ(engine->activeSceneName(), "Consent");
}

TEST_F(Consent, LinksComeFromTheSettingsAndOnlySafeSchemesOpen) {
  std::vector<std::string> opened;
  eng::SetAddressOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  GSF_ConsentScript& consent = Launch();
  EXPECT_EQ(consent.PrivacyPolicyLink.rfind("https://", 0), 0u);
  consent.openPrivacyPolicy();
  consent.openTermPolicy();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], consent.PrivacyPolicyLink);
  EXPECT_EQ(opened[1], consent.TermConditionsLink);

  consent.PrivacyPolicyLink = "file:///etc/passwd";
  consent.TermConditionsLink = "http://plain.example/terms";
  consent.openPrivacyPolicy();
  consent.openTermPolicy();
  // Neither the file nor the plain http address reaches the opener, so the count stays at 2 and
  // each refusal logs one warning.
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), 2);
  EXPECT_TRUE(eng::Log::Contains("Refused to open address"));
}

TEST_F(Consent, MisnamedSplashSceneIsReportedAndTheDialogStays) {
  GSF_ConsentScript& consent = Launch();
  consent.SplashScreen = "SplashScreen";  // the built-in default, not a scene of ours
  // The scene source does not know this name, so the load fails and the player keeps a dialog to
  // answer instead of an empty screen.
  consent.Yes();
  EXPECT_TRUE(dialog->activeSelf());
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "'SplashScreen'"));
  engine->Frame();
  EXPECT_EQ(engine->activeSceneName(), "Consent");
}

TEST_F(Consent, MissingDialogIsReportedAndTheButtonsStillWork) {
  GSF_ConsentScript& consent = Launch(/*withDialog=*/false);
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning, "second child"));
  consent.Yes();
  engine->Frame();
  EXPECT_EQ(engine->activeSceneName(), "MySplashScreen");
}

TEST_F(Consent, AnAddressThatCannotOpenShowsANoticeWithTheAddressForAWhile) {
  eng::SetAddressOpener([](const std::string&) { return false; });  // no browser here
  GSF_ConsentScript& consent = Launch();
  auto& notice = engine->CreateGameObject("LinkNotice", &root->transform());
  auto& label = engine->CreateGameObject("Label", &notice.transform()).AddComponent<eng::Text>();
  notice.SetActive(false);
  consent.linkNotice = &notice;
  consent.linkNoticeSeconds = 3;

  consent.openPrivacyPolicy();
  EXPECT_TRUE(notice.activeSelf());
  EXPECT_NE(label.text.find("privacy policy"), std::string::npos) << label.text;
  EXPECT_NE(label.text.find(consent.PrivacyPolicyLink), std::string::npos) << label.text;
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning,
                                 "Could not open address " + consent.PrivacyPolicyLink));
  EXPECT_TRUE(eng::Log::Contains("showed the notice"));
  engine->RunFor(2);
  consent.openTermPolicy();  // a second notice gets its own full time
  EXPECT_NE(label.text.find(consent.TermConditionsLink), std::string::npos) << label.text;
  engine->RunFor(2);
  EXPECT_TRUE(notice.activeSelf());
  engine->RunFor(1.1);
  EXPECT_FALSE(notice.activeSelf());
  EXPECT_TRUE(dialog->activeSelf()) << "the dialog still waits for an answer";

  // An address that opens shows nothing.
  eng::SetAddressOpener([](const std::string&) { return true; });
  consent.openPrivacyPolicy();
  EXPECT_FALSE(notice.activeSelf());
}

}  // namespace
}  // namespace game
