#pragma once
// Main menu: the coin balance, the four settings (saved at once on every change), a small
// profile (name and avatar), the free-coins reward, the store pages, quitting, and the way on
// to vehicle selection behind the loading panel. The help screen, exit dialogue, settings and
// daily reward panels are opened and closed by the scene's own bindings.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/core/Scenes.h"

namespace eng {
class AudioSource;
class Image;
class Text;
namespace data {
class Visitor;
}
}  // namespace eng

namespace game {

struct MainMenu_UI {
  eng::Ref<eng::Image> profileImg;
  eng::Ref<eng::Image> ReplaceableAvatar;
  eng::Ref<eng::Image> fillBar;
  eng::Ref<eng::Text> profileName;
  eng::Ref<eng::Text> inputName;
  eng::Ref<eng::Text> totalCoins;
  eng::Ref<eng::Text> loadProgressText;
  eng::Ref<eng::GameObject> HelpScreen;
  eng::Ref<eng::GameObject> profilePanel;
  eng::Ref<eng::GameObject> menuPanel;
  eng::Ref<eng::GameObject> ExitDialogue;
  eng::Ref<eng::GameObject> loadingPanel;

  void Reflect(eng::data::Visitor& v);
};

// The on and off indicators of the settings, shown or hidden to mirror them.
struct Settings_Props {
  eng::Ref<eng::GameObject> soundOn, soundOff, musicOn, musicOff, vibrationOn, vibrationOff,
      leftControlOn, leftControlOff, rightControlOn, rightControlOff;

  void Reflect(eng::data::Visitor& v);
};

class GSF_MainMenu : public eng::Behaviour {
 public:
  static constexpr const char* kDefaultProfileName = "Player Name";
  static constexpr int kRewardedCoins = 1000;

  std::vector<std::string> playerAvatars;  // sprite names; SaveData.SelectedAvatar indexes it
  Settings_Props settingsProps;
  MainMenu_UI menu_UI;
  Scenes NextScene = Scenes::MyPlayerSelection;
  int SequenceID = 0;
  eng::Ref<eng::AudioSource> bgMusic;
  eng::Ref<eng::AudioSource> defaultBtn_SFX;
  eng::Ref<eng::AudioSource> playBtn_SFX;

  void Awake() override;
  void Start() override;

  void PlayBtn();
  void AdjustSound();
  void AdjustMusic();
  void AdjustVibration();
  void RightControls();
  void LeftControls();
  void SettingsAdjustment();
  void ShowProfile();
  void SelectAvatar(int avatarIndex);
  void CreateProfile();
  void GetRewardedCoins();
  void RateUs();
  void MoreFunBtn();
  void Exit();
  void ResetSaveData();
  void ShowAds(int id);
  eng::Routine LoadScene();

  // The profile name CreateProfile stores for an entered text.
  static std::string ProfileNameFor(const std::string& entered);

  void Reflect(eng::data::Visitor& v);

 private:
  void ShowStoredProfile();
};

}  // namespace game
