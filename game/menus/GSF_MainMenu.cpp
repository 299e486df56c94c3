#include "game/menus/GSF_MainMenu.h"

#include <algorithm>
#include <cctype>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/platform/Application.h"
#include "engine/ui/Graphic.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/SceneLoading.h"
#include "game/menus/MenuWidgets.h"
#include "game/services/GSF_AdsManager.h"
#include "game/services/GameSettings.h"
#include "game/services/LogEvents.h"

namespace game {

void MainMenu_UI::Reflect(eng::data::Visitor& v) {
  v.Field("profileImg", profileImg);
  v.Field("ReplaceableAvatar", ReplaceableAvatar);
  v.Field("fillBar", fillBar);
  v.Field("profileName", profileName);
  v.Field("inputName", inputName);
  v.Field("totalCoins", totalCoins);
  v.Field("loadProgressText", loadProgressText);
  v.Field("HelpScreen", HelpScreen);
  v.Field("profilePanel", profilePanel);
  v.Field("menuPanel", menuPanel);
  v.Field("ExitDialogue", ExitDialogue);
  v.Field("loadingPanel", loadingPanel);
}

void Settings_Props::Reflect(eng::data::Visitor& v) {
  v.Field("soundOn", soundOn);
  v.Field("soundOff", soundOff);
  v.Field("musicOn", musicOn);
  v.Field("musicOff", musicOff);
  v.Field("vibrationOn", vibrationOn);
  v.Field("vibrationOff", vibrationOff);
  v.Field("leftControlOn", leftControlOn);
  v.Field("leftControlOff", leftControlOff);
  v.Field("rightControlOn", rightControlOn);
  v.Field("rightControlOff", rightControlOff);
}

void GSF_MainMenu::Reflect(eng::data::Visitor& v) {
  v.Field("playerAvatars", playerAvatars);
  v.Field("settingsProps", settingsProps);
  v.Field("menu_UI", menu_UI);
  v.Field("NextScene", NextScene);
  v.Field("SequenceID", SequenceID);
  v.Field("bgMusic", bgMusic);
  v.Field("defaultBtn_SFX", defaultBtn_SFX);
  v.Field("playBtn_SFX", playBtn_SFX);
}

// Only clears the old banner; Start asks for this screen's own one at its end, through ShowAds.
void GSF_MainMenu::Awake() {
  GSF_AdsManager::HideBanner();  // a banner left over from gameplay
}

void GSF_MainMenu::Start() {
  StartMenuScreen(AnalyticsEvents::MainMenuStarted());
  // Must come before SettingsAdjustment. The other way round, switching music off would disable
  // the scene's own source while the carried one played on.
  AdoptKeptMusic(bgMusic);
  Show(menu_UI.HelpScreen, false);
  Show(menu_UI.ExitDialogue, false);
  SetText(menu_UI.totalCoins, CoinText(SaveData::Instance().Coins));
  ShowStoredProfile();
  SettingsAdjustment();
  ShowAds(SequenceID);
}

void GSF_MainMenu::ShowStoredProfile() {
  // A profile once created is the player's own: show it again at every opening instead of
  // the scene's placeholder name and picture.
  const SaveData& save = SaveData::Instance();
  if (!save.ProfileCreated) return;
  SetText(menu_UI.profileName, save.ProfileName);
  // The index comes from the profile and the picture list from the scene, so the two may disagree.
  // With 4 pictures, 0 to 3 are shown; a saved 4 leaves both images as they are, though the name
  // is still set.
  if (save.SelectedAvatar >= 0 && save.SelectedAvatar < int(playerAvatars.size())) {
    const std::string& picture = playerAvatars[save.SelectedAvatar];
    if (eng::Image* i = menu_UI.profileImg.get()) i->sprite = picture;
    if (eng::Image* i = menu_UI.ReplaceableAvatar.get()) i->sprite = picture;
  }
}

void GSF_MainMenu::PlayBtn() {
  LogEvents::Instance().Event(AnalyticsEvents::MainMenuCompleted());
  Play(playBtn_SFX);
  Show(menu_UI.loadingPanel, true);
  StartRoutine(LoadScene());
}

// The last argument stays empty, where vehicle selection passes a lead-in sound: PlayBtn has
// already played the button sound by now.
eng::Routine GSF_MainMenu::LoadScene() {
  return LoadSceneWithProgress(
      std::string(SceneName(NextScene)),
      LoadingPanel(menu_UI.loadingPanel, menu_UI.loadProgressText, menu_UI.fillBar, false), {});
}

// Flips the stored flag first, because SettingsAdjustment works from SaveData alone; it then
// redraws every indicator and saves.
void GSF_MainMenu::AdjustSound() {
  SaveData::Instance().isSound = !SaveData::Instance().isSound;
  SettingsAdjustment();
}

void GSF_MainMenu::AdjustMusic() {
  SaveData::Instance().isMusic = !SaveData::Instance().isMusic;
  SettingsAdjustment();
}

void GSF_MainMenu::AdjustVibration() {
  SaveData::Instance().isVibration = !SaveData::Instance().isVibration;
  SettingsAdjustment();
}

// Sets the side instead of flipping it, so pressing the side already chosen changes nothing.
void GSF_MainMenu::RightControls() {
  SaveData::Instance().isRightControls = true;
  SettingsAdjustment();
}

void GSF_MainMenu::LeftControls() {
  SaveData::Instance().isRightControls = false;
  SettingsAdjustment();
}

// Brings the screen into line with the profile and saves it. It can be called at any time, as
// Start, the settings handlers and ResetSaveData do, because it derives everything from the
// current flags and keeps no state of its own.
void GSF_MainMenu::SettingsAdjustment() {
  const SaveData& save = SaveData::Instance();
  Settings_Props& s = settingsProps;
  // One flag drives four objects: choosing one side lights its "on" indicator together with the
  // other side's "off" indicator.
  Show(s.rightControlOn, save.isRightControls);
  Show(s.leftControlOff, save.isRightControls);
  Show(s.rightControlOff, !save.isRightControls);
  Show(s.leftControlOn, !save.isRightControls);

  // Here sound only moves its indicators; the menu's button sounds follow the music.
  Show(s.soundOn, save.isSound);
  Show(s.soundOff, !save.isSound);

  if (save.isMusic) {
    // A disabled source means music has just been switched back on: the source is enabled first
    // and then started, as a disabled one would not pass the active check. Music that is already
    // playing matches neither branch, so changing another setting does not restart it.
    if (eng::AudioSource* music = bgMusic.get(); music && !music->enabled()) {
      EnableSource(bgMusic, true);
      EnableSource(defaultBtn_SFX, true);
      EnableSource(playBtn_SFX, true);
      if (music->isActiveAndEnabled()) music->Play();
    } else if (music && music->isActiveAndEnabled() && !music->isPlaying()) {
      music->Play();  // a menu opened directly, with no music carried over: start its own
    }
    Show(s.musicOn, true);
    Show(s.musicOff, false);
  } else {
    // Disabling the two button sources is what mutes the clicks, since Play skips a source that is
    // not active and enabled.
    EnableSource(bgMusic, false);
    EnableSource(defaultBtn_SFX, false);
    EnableSource(playBtn_SFX, false);
    Show(s.musicOff, true);
    Show(s.musicOn, false);
  }

  Show(s.vibrationOn, save.isVibration);
  Show(s.vibrationOff, !save.isVibration);
  GSF_SaveLoad::SaveProgress();
}

void GSF_MainMenu::ShowProfile() {
  Play(defaultBtn_SFX);
  Show(menu_UI.menuPanel, false);
  Show(menu_UI.profilePanel, true);
}

// Changes the profile in memory and both pictures at once, but does not save; the choice reaches
// the file with the next SaveProgress, such as the one in CreateProfile.
void GSF_MainMenu::SelectAvatar(int avatarIndex) {
  Play(defaultBtn_SFX);
  if (avatarIndex < 0 || avatarIndex >= int(playerAvatars.size())) {
    // An index past the pictures would show nothing and be saved with the profile.
    eng::Log::Warning("Main menu: avatar " + std::to_string(avatarIndex) + " is not one of the " +
                      std::to_string(playerAvatars.size()) + " avatar pictures; choice ignored");
    return;
  }
  SaveData::Instance().SelectedAvatar = avatarIndex;
  const std::string& picture = playerAvatars[avatarIndex];
  if (eng::Image* i = menu_UI.profileImg.get()) i->sprite = picture;
  if (eng::Image* i = menu_UI.ReplaceableAvatar.get()) i->sprite = picture;
}

// Empty input gives kDefaultProfileName exactly as written, not in capitals. Other text has its
// ASCII letters raised: "josé 7" becomes "JOSé 7".
std::string GSF_MainMenu::ProfileNameFor(const std::string& entered) {
  if (entered.empty()) return kDefaultProfileName;
  std::string upper = entered;
  // ASCII letters only: other bytes of a UTF-8 name pass through unchanged.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) {
    return c < 0x80 ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
  });
  return upper;
}

void GSF_MainMenu::CreateProfile() {
  Play(defaultBtn_SFX);
  SaveData& save = SaveData::Instance();
  // A missing input field counts as empty text, so the profile gets the default name.
  const eng::Text* input = menu_UI.inputName.get();
  save.ProfileName = ProfileNameFor(input ? input->text : std::string());
  save.ProfileCreated = true;
  SetText(menu_UI.profileName, save.ProfileName);
  Show(menu_UI.menuPanel, true);
  Show(menu_UI.profilePanel, false);
  GSF_SaveLoad::SaveProgress();
}

void GSF_MainMenu::GetRewardedCoins() {
  SaveData& save = SaveData::Instance();
  save.Coins = SaturatingAdd(save.Coins, kRewardedCoins);
  SetText(menu_UI.totalCoins, std::to_string(save.Coins));
  GSF_SaveLoad::SaveProgress();
}

void GSF_MainMenu::RateUs() {
  OpenLinkOrShow(GameSettings::Get().rateGameLink, "the game's store page");
}

void GSF_MainMenu::MoreFunBtn() {
  OpenLinkOrShow(GameSettings::Get().moreGamesLink, "the developer page");
}

void GSF_MainMenu::Exit() {
  eng::Application::Quit();
}

// The order matters: the file is deleted, the memory reset, and only then is the profile loaded.
// The coin label and the settings are redrawn afterwards because both still show the old profile.
void GSF_MainMenu::ResetSaveData() {
  GSF_SaveLoad::DeleteProgress();
  // A reset means a new game: the defaults, not the progress still held in memory, are what
  // the load below writes back to the new file.
  SaveData::Instance() = SaveData();
  GSF_SaveLoad::LoadProgress();
  SetText(menu_UI.totalCoins, CoinText(SaveData::Instance().Coins));
  SettingsAdjustment();
}

void GSF_MainMenu::ShowAds(int id) {
  GSF_AdsManager::ShowInterstitial(id, "Main Menu");
  GSF_AdsManager::ShowBanner(id, "Main Menu");
}

}  // namespace game
