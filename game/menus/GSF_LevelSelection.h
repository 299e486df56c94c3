#pragma once
// Level selection: the mode carousel (one panel per mode with its progress and lock), one
// level grid per mode, the special levels panel with its coin purchase, and the way on to the
// gameplay behind the loading panel. Which mode is open comes from the profile's counters.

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

struct LevelSelection_Sounds {
  eng::Ref<eng::AudioSource> bgMusic, defaultBtnSFX, nextBtnSFX, backBtnSFX, selectionBtnSFX,
      buyingBtnSFX;
  bool sameBGMInNextScene = false;
  void Reflect(eng::data::Visitor& v);
};

struct LevelSelectionUI {
  eng::Ref<eng::GameObject> loadingPanel, normalLevelPanel, specialLevelPanel, unlockPanel,
      eventsBtn, levelsBtn, leftBtn, rightBtn;
  std::string defaultImage,
      currentImage;  // sprites of an ordinary and the highlighted level button
  eng::Ref<eng::Text> loadProgressText, totalCoins, notEnoughCoins;
  eng::Ref<eng::Image> barFill;
  void Reflect(eng::data::Visitor& v);
};

// Containers whose children are the level buttons of a mode, level 1 first.
struct LevelProps {
  eng::Ref<eng::GameObject> islandLevels, desertLevels, mountainLevels, impossibleLevels;
  void Reflect(eng::data::Visitor& v);
};

struct SpecialLevelProperties : UnlockTerms {
  SpecialLevelProperties() : UnlockTerms(true) {}

  eng::Ref<eng::Button> gamelLevel;

  void Reflect(eng::data::Visitor& v);
};

class GSF_LevelSelection : public eng::Behaviour {
 public:
  static constexpr const char* kNotEnoughCoins = "Not Enough Coins";

  LevelSelection_Sounds soundProps;
  LevelSelectionUI levelSelectionUI;
  LevelProps levelProps;
  std::vector<eng::Ref<eng::GameObject>> modePanels;
  std::vector<SpecialLevelProperties> specialLevelProps;
  Scenes PreviousScene = Scenes::MyPlayerSelection;
  Scenes NextScene = Scenes::MyGamePlay;
  int SequenceID = 2;
  bool LoadingSequence = false;
  int LoadingSequenceID = 4;

  void Start() override;
  void Update() override;

  void LevelSelectionSettings();
  void SoundsInitialization();
  void SetupLevels();
  void CheckLevelStatus();
  void UpdateLevels(eng::GameObject* grid, int openCount);
  void SelectedSprite(eng::GameObject* grid, int selected);
  void PlayLevel();
  eng::Routine LoadScene();
  void BackBtn();
  void ShowAds(int sequence, std::string placement);

  void ModeActivation();
  void SwitchMode(int step);
  void SpecialEvents();
  void NormalLevels();
  void UnlockBtn(int index);
  void PurchaseWithCoins();
  // A bought special level's button: plays it in the gameplay scene (its fifth level list).
  void PlaySpecialLevel(int n);
  bool SpecialLevelOwned(int n) const;
  void CancleBtn();

  // The grid and the counter of a mode number; null / 0 outside 0 to 3.
  eng::GameObject* GridOf(int mode) const;
  static int CounterOf(int mode);
  // "LEVEL 01" for index 0, "LEVEL 10" for index 9.
  static std::string LevelLabel(int index);

  int selectedLevel() const { return state->selectedLevel; }
  int modeIndex() const { return state->modeIndex; }
  int lockedLevelIndex() const { return state->lockedLevelIndex; }
  const std::vector<eng::Ref<eng::GameObject>>& bgMusicReferences() const {
    return state->bgMusicReferences;
  }

  void Reflect(eng::data::Visitor& v);

 private:
  struct State {
    int lockedLevelIndex = 0;
    int selectedLevel = 0;
    int modeIndex = 0;
    bool loading = false;
    std::vector<eng::Ref<eng::GameObject>> bgMusicReferences;
  };
  eng::Fresh<State> state;
  void ShowSpecialLevels();
  void ShowEventsPanel();
};

}  // namespace game
