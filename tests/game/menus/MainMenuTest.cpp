// The main menu on its real scene: coin label, the settings (the four saved ones and the ghost
// car preference), the profile and the coins reward, each saved at once.
#include "MenuFixture.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Focus.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UISystem.h"
#include "game/menus/GSF_MainMenu.h"
#include "game/replay/Ghost.h"
#include "game/services/backends/AdSimulator.h"

namespace {

using game::GSF_MainMenu;
using game::SaveData;
using menutest::MenuFixture;

struct MainMenu : MenuFixture {
  GSF_MainMenu* menu() { return engine->FindObjectOfType<GSF_MainMenu>(); }
  std::string Coins() {
    return At("MainMenu/CoinsHud/Coins/Amount")->GetComponent<eng::Text>()->text;
  }
  eng::AudioSource* Click() { return At("Audio/ButtonClick")->GetComponent<eng::AudioSource>(); }
  static constexpr const char* kSettings = "MainMenu/SettingsPanel/Window/";
  bool On(const std::string& toggle) { return Shown(std::string(kSettings) + toggle + "/On"); }
  bool Off(const std::string& toggle) { return Shown(std::string(kSettings) + toggle + "/Off"); }
};

TEST_F(MainMenu, CoinLabelReadsTripleZeroForNoCoinsAndPlainNumbersOtherwise) {
  const struct {
    int coins;
    const char* shown;
  } rows[] = {{0, "0"}, {-20, "0"}, {5, "5"}, {1250, "1250"}};
  for (const auto& row : rows) {
    SaveData::Instance().Coins = row.coins;
    Open("MyMainMenu");
    EXPECT_EQ(Coins(), row.shown) << row.coins;
  }
}

TEST_F(MainMenu, OpeningHidesHelpAndExitAndSavesTheSettings) {
  Open("MyMainMenu");
  EXPECT_FALSE(Shown("MainMenu/HelpScreen"));
  EXPECT_FALSE(Shown("MainMenu/ExitDialogue"));
  ASSERT_TRUE(SaveExists()) << "the settings step saves";
  EXPECT_EQ(Saved()["isMusic"], true);
}

TEST_F(MainMenu, EveryToggleIsSavedAtOnceAndShownAgainOnReturn) {
  Open("MyMainMenu");
  At("MainMenu/SettingsPanel")->SetActive(true);
  engine->RunFor(0.5);  // the window pops in
  const struct {
    const char* button;  // pressed in the settings window
    const char* member;
    bool saved;
  } rows[] = {
      {"Sound/Toggle", "isSound", false},         {"Music/Toggle", "isMusic", false},
      {"Vibration/Toggle", "isVibration", false}, {"Controls/Left", "isRightControls", false},
      {"Vibration/Toggle", "isVibration", true},
  };
  for (const auto& row : rows) {
    ASSERT_TRUE(At(std::string(kSettings) + row.button)->GetComponent<eng::Button>()->Press())
        << row.button;
    EXPECT_EQ(Saved()[row.member], row.saved) << row.button;
  }
  // Leave and come back: the indicators follow the saved settings.
  Open("MyPlayerSelection");
  Open("MyMainMenu");
  At("MainMenu/SettingsPanel")->SetActive(true);
  EXPECT_TRUE(Off("Sound/Toggle") && !On("Sound/Toggle"));
  EXPECT_TRUE(Off("Music/Toggle") && !On("Music/Toggle"));
  EXPECT_TRUE(On("Vibration/Toggle") && !Off("Vibration/Toggle"));
  EXPECT_TRUE(On("Controls/Left") && !Off("Controls/Left"));
  EXPECT_TRUE(Off("Controls/Right") && !On("Controls/Right"));
}

// The ghost car's row holds a device preference, not a saved-game member: each press writes
// it at once and clicks, and the row shows the preference again whenever the panel opens.
TEST_F(MainMenu, TheGhostCarRowSwitchesThePreferenceAndShowsItOnReopening) {
  Open("MyMainMenu");
  const nlohmann::json savedBefore = Saved();
  const struct {
    bool press;   // press the row's toggle, else change the preference from outside
    int setTo;    // the preference set from outside (when not pressed)
    bool wanted;  // the ghost lookup's answer and the indicator shown afterwards
  } rows[] = {
      {true, 0, false}, {true, 0, true}, {true, 0, false}, {false, 1, true}, {false, 0, false}};
  int clicks = 0;
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& row = rows[i];
    At("MainMenu/SettingsPanel")->SetActive(true);
    engine->RunFor(0.4);
    if (row.press) {
      ASSERT_TRUE(
          At(std::string(kSettings) + "Ghost/Toggle")->GetComponent<eng::Button>()->Press());
      EXPECT_EQ(Click()->playCount(), ++clicks) << "row " << i << " clicks as the other toggles";
      // Written through to the file, as a fresh start would read it.
      EXPECT_EQ(eng::Prefs(dir / "prefs.json").GetInt(game::kGhostPref, 1), row.wanted ? 1 : 0)
          << i;
    } else {
      eng::Prefs::Current().SetInt(game::kGhostPref, row.setTo);
    }
    EXPECT_EQ(game::GhostWanted(), row.wanted) << "row " << i;
    At("MainMenu/SettingsPanel")->SetActive(false);
    At("MainMenu/SettingsPanel")->SetActive(true);
    EXPECT_EQ(On("Ghost/Toggle"), row.wanted) << "row " << i;
    EXPECT_EQ(Off("Ghost/Toggle"), !row.wanted) << "row " << i;
  }
  EXPECT_EQ(Saved(), savedBefore) << "the saved game keeps its members as they were";
  // Unset, the ghost is on and the row says so.
  eng::Prefs::Current().DeleteKey(game::kGhostPref);
  Open("MyMainMenu");
  At("MainMenu/SettingsPanel")->SetActive(true);
  EXPECT_TRUE(On("Ghost/Toggle") && !Off("Ghost/Toggle"));
}

// Keys alone reach the ghost car row: from the window's main button (DONE) up through the
// controls, and a press there switches the ghost off.
TEST_F(MainMenu, KeyboardFocusReachesTheGhostCarRow) {
  Open("MyMainMenu");
  At("MainMenu/SettingsPanel")->SetActive(true);
  engine->RunFor(0.5);
  auto& focus = engine->System<eng::FocusSystem>();
  const char* path[] = {"Done", "Controls/Left", "Ghost/Toggle", "Vibration/Toggle"};
  for (const char* expected : path) {
    ASSERT_TRUE(focus.Move({0, 1})) << expected;
    ASSERT_NE(focus.focused(), nullptr);
    EXPECT_EQ(&focus.focused()->gameObject(), At(std::string(kSettings) + expected)) << expected;
  }
  ASSERT_TRUE(focus.Move({0, -1}));
  ASSERT_TRUE(focus.PressFocused());
  EXPECT_FALSE(game::GhostWanted());
  EXPECT_TRUE(Off("Ghost/Toggle"));
}

// The first key on the main menu lands on PLAY, its main action, wide and upright, not on
// the daily challenge card beside it.
TEST_F(MainMenu, TheFirstKeyFocusesPlay) {
  for (const eng::Vec2 screen : {eng::Vec2(1280, 720), eng::Vec2(720, 1280)}) {
    engine->System<eng::UISystem>().SetScreenSize(screen);
    Open("MyMainMenu");
    engine->RunFor(2.0);  // past the buttons' pop-in
    auto& focus = engine->System<eng::FocusSystem>();
    // As once the day's level is made (it is not, here).
    At("MainMenu/MenuPanel/DailyChallenge/Card")->GetComponent<eng::Button>()->interactable = true;
    ASSERT_TRUE(focus.Move({0, 0})) << screen.x;  // with no focus yet: the screen's default
    EXPECT_EQ(&focus.focused()->gameObject(), At("MainMenu/MenuPanel/Play")) << screen.x;
  }
}

TEST_F(MainMenu, MusicOffSilencesTheButtonSoundsWhileSoundOffOnlyMovesItsIndicators) {
  Open("MyMainMenu");
  auto* help = At("MainMenu/MenuPanel/BottomRow/Help")->GetComponent<eng::Button>();

  menu()->AdjustSound();  // sound off
  EXPECT_TRUE(Click()->enabled());
  help->Press();
  EXPECT_EQ(Click()->playCount(), 1) << "the menu's buttons still click with sound off";

  menu()->AdjustSound();
  menu()->AdjustMusic();  // music off
  EXPECT_FALSE(Click()->enabled());
  EXPECT_FALSE(menu()->bgMusic->enabled());
  menu()->ShowProfile();
  help->Press();
  EXPECT_EQ(Click()->playCount(), 1) << "music off silences them";

  menu()->AdjustMusic();  // back on: enabled and the music starts again
  EXPECT_TRUE(Click()->enabled());
  EXPECT_TRUE(menu()->bgMusic->isPlaying());
}

TEST_F(MainMenu, ProfileNameRules) {
  const struct {
    const char* typed;
    const char* stored;
  } rows[] = {
      {"", "Player Name"},         // not upper-cased
      {"Ace rider", "ACE RIDER"},  // upper case
      {"zoë 7", "ZOë 7"},          // letters beyond ASCII pass through
  };
  for (const auto& row : rows) {
    SaveData::Instance() = SaveData();
    Open("MyMainMenu");
    At("MainMenu/MenuPanel/TopBar/Profile")->GetComponent<eng::Button>()->Press();
    EXPECT_FALSE(Shown("MainMenu/MenuPanel"));
    EXPECT_TRUE(Shown("MainMenu/ProfilePanel"));
    At("MainMenu/ProfilePanel/Window/NameField")
        ->GetComponent<eng::InputField>()
        ->SetText(row.typed);
    menu()->CreateProfile();
    EXPECT_EQ(SaveData::Instance().ProfileName, row.stored);
    EXPECT_EQ(Saved()["ProfileName"], row.stored);
    EXPECT_EQ(Saved()["ProfileCreated"], true);
    EXPECT_EQ(At("MainMenu/MenuPanel/TopBar/Profile/Name")->GetComponent<eng::Text>()->text,
              row.stored);
    EXPECT_TRUE(Shown("MainMenu/MenuPanel"));
    EXPECT_FALSE(Shown("MainMenu/ProfilePanel"));
  }
}

TEST_F(MainMenu, AnAvatarIsShownAtOnceAndSavedWithTheProfile) {
  Open("MyMainMenu");
  menu()->SelectAvatar(2);
  EXPECT_EQ(menu()->menu_UI.profileImg->sprite, "avatar_2");
  EXPECT_EQ(menu()->menu_UI.ReplaceableAvatar->sprite, "avatar_2");
  EXPECT_EQ(Saved()["SelectedAvatar"], 0) << "not saved before the profile is";
  menu()->SelectAvatar(9);  // not a picture: refused
  EXPECT_EQ(SaveData::Instance().SelectedAvatar, 2);
  menu()->CreateProfile();
  EXPECT_EQ(Saved()["SelectedAvatar"], 2);
  // The next opening shows the stored profile.
  Open("MyMainMenu");
  EXPECT_EQ(menu()->menu_UI.profileImg->sprite, "avatar_2");
}

TEST_F(MainMenu, ACoinsRewardAddsExactlyAThousandAndIsSaved) {
  SaveData::Instance().Coins = 7;
  Open("MyMainMenu");
  menu()->GetRewardedCoins();
  EXPECT_EQ(SaveData::Instance().Coins, 1007);
  EXPECT_EQ(Coins(), "1007");
  EXPECT_EQ(Saved()["Coins"], 1007);
}

// The +1000 button through the scene's offer wall and the ad back end the game runs: one
// payment per video watched to the end, none for a skipped one.
TEST_F(MainMenu, TheFreeCoinsButtonPaysOncePerWatchedVideo) {
  auto owned = std::make_unique<game::AdSimulator>();
  game::AdSimulator* ads = owned.get();
  game::AdService::SetInstance(std::move(owned));
  ads->Initialize(true);
  SaveData::Instance().Coins = 5;
  Open("MyMainMenu");
  eng::Button* offer = At("MainMenu/MenuPanel/BottomRow/FreeCoins")->GetComponent<eng::Button>();
  eng::Animator* note =
      At("MainMenu/MenuPanel/BottomRow/FreeCoins/NoVideo")->GetComponent<eng::Animator>();
  ASSERT_TRUE(offer && note);
  ads->Close();  // the menu's opening interstitial

  offer->Press();  // nothing loaded yet: the note, no video
  EXPECT_EQ(note->currentStateName(), "NoVideoAnim");
  EXPECT_FALSE(ads->overlay());
  engine->RunFor(0.5);
  EXPECT_GT(At("MainMenu/MenuPanel/BottomRow/FreeCoins/NoVideo")->transform().localScale().x, 0.9f);
  engine->RunFor(2.5);
  EXPECT_EQ(note->currentStateName(), "Idle");

  ads->Advance(1.1f);  // loaded
  offer->Press();
  ASSERT_TRUE(ads->overlay());
  ads->Advance(5.1f);
  ads->Close();
  EXPECT_EQ(SaveData::Instance().Coins, 1005);
  EXPECT_EQ(Coins(), "1005");
  EXPECT_EQ(Saved()["Coins"], 1005);

  // The next video, closed before its end, pays nothing; the one after pays again.
  ads->Advance(1.1f);
  offer->Press();
  ads->Advance(1.0f);
  ads->Close();
  EXPECT_EQ(SaveData::Instance().Coins, 1005);
  ads->Advance(1.1f);
  offer->Press();
  ads->Advance(5.1f);
  ads->Close();
  EXPECT_EQ(SaveData::Instance().Coins, 2005);
  EXPECT_EQ(Saved()["Coins"], 2005);
}

TEST_F(MainMenu, PlayLoadsTheVehicleSelectionBehindTheLoadingPanel) {
  Open("MyMainMenu");
  menu()->PlayBtn();
  EXPECT_TRUE(Shown("MainMenu/LoadingPanel"));
  engine->RunFrames(30);
  EXPECT_EQ(engine->activeSceneName(), "MyPlayerSelection");
}

}  // namespace
