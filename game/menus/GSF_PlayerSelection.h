#pragma once
// Vehicle selection: one display model at a time with its three stat bars, arrows to step
// through the catalogue configured in the scene, a buy popup for locked vehicles and the way
// on to the level selection. At every opening the profile's per-vehicle records are brought
// into step with the catalogue (new vehicles appended, saved lock states kept).

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/core/Scenes.h"
#include "game/menus/UnlockType.h"

namespace eng {
class AudioSource;
class Button;
class Image;
class Text;
namespace data {
class Visitor;
}
}  // namespace eng

namespace game {

struct PlayerProperties : UnlockTerms {
  PlayerProperties() : UnlockTerms(false) {}

  std::string playerName;
  int playerHealth = 0;
  int playerDamage = 0;
  int playerRange = 0;
  eng::Ref<eng::GameObject> playerObject;  // display model, may be unset
  bool updateNow = false;

  void Reflect(eng::data::Visitor& v);
};

struct PlayerSelection_Sounds {
  eng::Ref<eng::AudioSource> bgMusic, defaultBtnSFX, nextBtnSFX, backBtnSFX, selectionBtnSFX,
      purchasingSFX;
  void Reflect(eng::data::Visitor& v);
};

struct PlayerSelectionUI {
  eng::Ref<eng::Button> buyBtn, nextBtn;
  eng::Ref<eng::Image> profileImg;
  eng::Ref<eng::Image> buyingCoinSlot;  // child 0: the price label
  eng::Ref<eng::Image> loadingFillBar;
  eng::Ref<eng::Text> profileName, requiredCoins, loadProgressText, totalCoins;
  eng::Ref<eng::GameObject> buyingPopup, rightBtn, leftBtn, loadingPanel;
  eng::Ref<eng::Text> notEnoughCoins;  // in the popup: how many coins a purchase lacks
  void Reflect(eng::data::Visitor& v);
};

struct PlayerStats {
  eng::Ref<eng::Image> healthFill, damageFill, rangeFill;
  void Reflect(eng::data::Visitor& v);
};

class GSF_PlayerSelection : public eng::Behaviour {
 public:
  PlayerSelection_Sounds soundProps;
  PlayerSelectionUI uIElements;
  PlayerStats playerStats;
  std::vector<std::string> playerAvatars;
  std::vector<PlayerProperties> playerProps;
  Scenes PreviousScene = Scenes::MyMainMenu;
  Scenes NextScene = Scenes::MyLevelSelection;
  int SequenceID = 1;
  // Names of the shown vehicle, optional: the name label under the model.
  eng::Ref<eng::Text> vehicleName;

  void Start() override;

  void SetInitialValues();
  void UpdateData(int index);
  void AddNewData(int index);
  void PlayerSelectionSettings();
  void GetPlayerInfo();
  void ScrollSelect(int index);
  void RightSeletionBtn();
  void LeftSelectionBtn();
  void BuyBtn();
  void BuyWithCoins();
  void CancelPopup();
  void PlayLevel();
  eng::Routine LoadScene();
  void BackBtn();
  void ShowAds(int sequence, std::string placement);

  int playerCounter() const { return state->playerCounter; }
  // The buy popup or the loading panel covers the display model.
  bool CardUp() const;

  void Reflect(eng::data::Visitor& v);

 private:
  struct State {
    int playerCounter = 0;
  };
  eng::Fresh<State> state;
  PlayerProperties* Shown();
};

// Turns a display model slowly about its vertical axis, on real time so it also turns while
// the game is paused. It moves in steps of 1 / stepsPerSecond: a slow turn looks the same at 30
// steps a second, and the frames in between are not drawn again.
class ModelTurntable : public eng::Behaviour {
 public:
  float degreesPerSecond = 20;
  float stepsPerSecond = 8;  // each step redraws the whole screen: a few a second read as a turn
  void Start() override;
  void Update() override;
  void Reflect(eng::data::Visitor& v);

 private:
  struct State {
    double owed = 0;                          // seconds not yet turned
    eng::Ref<GSF_PlayerSelection> selection;  // whose cards can cover the model
  };
  eng::Fresh<State> state;
};

}  // namespace game
