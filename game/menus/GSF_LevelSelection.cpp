#include "game/menus/GSF_LevelSelection.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/BgSoundController.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/GameManager.h"
#include "game/core/Modes.h"
#include "game/core/SaveData.h"
#include "game/core/SceneLoading.h"
#include "game/menus/MenuWidgets.h"
#include "game/services/GSF_AdsManager.h"
#include "game/services/LogEvents.h"

namespace game {

void LevelSelection_Sounds::Reflect(eng::data::Visitor& v) {
  v.Field("bgMusic", bgMusic);
  v.Field("defaultBtnSFX", defaultBtnSFX);
  v.Field("nextBtnSFX", nextBtnSFX);
  v.Field("backBtnSFX", backBtnSFX);
  v.Field("selectionBtnSFX", selectionBtnSFX);
  v.Field("buyingBtnSFX", buyingBtnSFX);
  v.Field("sameBGMInNextScene", sameBGMInNextScene);
}

void LevelSelectionUI::Reflect(eng::data::Visitor& v) {
  v.Field("loadingPanel", loadingPanel);
  v.Field("normalLevelPanel", normalLevelPanel);
  v.Field("specialLevelPanel", specialLevelPanel);
  v.Field("unlockPanel", unlockPanel);
  v.Field("eventsBtn", eventsBtn);
  v.Field("levelsBtn", levelsBtn);
  v.Field("leftBtn", leftBtn);
  v.Field("rightBtn", rightBtn);
  v.Field("defaultImage", defaultImage);
  v.Field("currentImage", currentImage);
  v.Field("loadProgressText", loadProgressText);
  v.Field("totalCoins", totalCoins);
  v.Field("notEnoughCoins", notEnoughCoins);
  v.Field("barFill", barFill);
}

void LevelProps::Reflect(eng::data::Visitor& v) {
  v.Field("islandLevels", islandLevels);
  v.Field("desertLevels", desertLevels);
  v.Field("mountainLevels", mountainLevels);
  v.Field("impossibleLevels", impossibleLevels);
}

void SpecialLevelProperties::Reflect(eng::data::Visitor& v) {
  v.Field("gamelLevel", gamelLevel);
  ReflectTerms(v);
}

// The members of state are not listed here, so the chosen mode and level are not part of the scene
// data.
void GSF_LevelSelection::Reflect(eng::data::Visitor& v) {
  v.Field("soundProps", soundProps);
  v.Field("levelSelectionUI", levelSelectionUI);
  v.Field("levelProps", levelProps);
  v.Field("modePanels", modePanels);
  v.Field("specialLevelProps", specialLevelProps);
  v.Field("PreviousScene", PreviousScene);
  v.Field("NextScene", NextScene);
  v.Field("SequenceID", SequenceID);
  v.Field("LoadingSequence", LoadingSequence);
  v.Field("LoadingSequenceID", LoadingSequenceID);
}

eng::GameObject* GSF_LevelSelection::GridOf(int mode) const {
  switch (mode) {
    case 0:
      return levelProps.islandLevels.get();
    case 1:
      return levelProps.desertLevels.get();
    case 2:
      return levelProps.mountainLevels.get();
    case 3:
      return levelProps.impossibleLevels.get();
    default:
      return nullptr;
  }
}

// The value is a count, not an index: 3 means that indexes 0 to 2 are open, and 0 means that the
// mode is locked.
int GSF_LevelSelection::CounterOf(int mode) {
  const SaveData& s = SaveData::Instance();
  switch (mode) {
    case 0:
      return s.IslandLevelUnlocked;
    case 1:
      return s.DesertLevelUnlocked;
    case 2:
      return s.MountainLevelUnlocked;
    case 3:
      return s.ImpossibleLevelUnlocked;
    default:
      return 0;
  }
}

std::string GSF_LevelSelection::LevelLabel(int i) {
  return (i <= 8 ? "LEVEL 0" : "LEVEL ") + std::to_string(i + 1);
}

void GSF_LevelSelection::Start() {
  StartMenuScreen(AnalyticsEvents::LevelSelectionStarted());
  SaveData& save = SaveData::Instance();
  SetText(levelSelectionUI.totalCoins, CoinText(save.Coins));

  // Impossible is open with all its levels from the first start.
  if (eng::GameObject* grid = levelProps.impossibleLevels.get()) {
    const int levels = grid->transform().childCount();
    // The counter is raised but not lowered here, and the profile is saved only when it changed.
    // This has to run before ModeActivation, which reads the counter to decide whether the mode is
    // open.
    if (save.ImpossibleLevelUnlocked < levels) {
      save.ImpossibleLevelUnlocked = levels;
      GSF_SaveLoad::SaveProgress();
    }
  }
  AdoptKeptMusic(soundProps.bgMusic);
  LevelSelectionSettings();
  SetupLevels();
  ModeActivation();
  ShowSpecialLevels();
  GSF_AdsManager::ShowInterstitial(SequenceID, "Level Selection");
}

void GSF_LevelSelection::LevelSelectionSettings() {
  SilenceSwitchedOff(soundProps.bgMusic,
                     {soundProps.defaultBtnSFX, soundProps.nextBtnSFX, soundProps.backBtnSFX,
                      soundProps.selectionBtnSFX, soundProps.buyingBtnSFX});
}

void GSF_LevelSelection::SoundsInitialization() {
  state->bgMusicReferences.clear();
  if (eng::Engine* e = eng::Engine::CurrentOrNull())
    for (eng::GameObject* go : e->FindGameObjectsWithTag("BgMusic"))
      state->bgMusicReferences.emplace_back(go);
  if (state->bgMusicReferences.size() > 1) return;  // music carried on from an earlier scene
  if (!soundProps.bgMusic) {
    eng::Log::Info("BgMusic reference is not assigned");
    return;
  }
  Play(soundProps.bgMusic);
  if (soundProps.sameBGMInNextScene) {
    eng::GameObject& music = soundProps.bgMusic->gameObject();
    // An existing keeper is reused so that repeated calls do not stack components; it is enabled
    // in either case, as it may be there but switched off.
    BgSoundController* keeper = music.GetComponent<BgSoundController>();
    if (!keeper) keeper = &music.AddComponent<BgSoundController>();
    keeper->SetEnabled(true);
  }
}

void GSF_LevelSelection::SetupLevels() {
  for (int mode = 0; mode < 4; ++mode) {
    eng::GameObject* grid = GridOf(mode);
    if (!grid) continue;
    eng::Ref<eng::GameObject> gridRef(grid);
    for (int i = 0; i < grid->transform().childCount(); ++i) {
      eng::Button* button = ButtonOf(ChildAt(grid, i));
      if (!button) continue;
      button->AddListener([this, gridRef, i] {
        state->selectedLevel = i;
        SelectedSprite(gridRef.get(), i);
        Play(soundProps.defaultBtnSFX);
      });
    }
  }
  // A special level's button plays it once it is owned (until then its lock offers it).
  for (int n = 0; n < int(specialLevelProps.size()); ++n)
    if (eng::Button* b = specialLevelProps[n].gamelLevel.get())
      b->AddListener([this, n] { PlaySpecialLevel(n); });
}

bool GSF_LevelSelection::SpecialLevelOwned(int n) const {
  if (n < 0 || n >= int(specialLevelProps.size())) return false;
  // Special levels are bought in their order: the first EventsUnlocked locked ones are owned.
  int owned = SaveData::Instance().EventsUnlocked;
  for (int i = 0; i < int(specialLevelProps.size()); ++i) {
    bool open = !specialLevelProps[i].isLocked;
    if (specialLevelProps[i].isLocked && owned > 0) {
      open = true;
      --owned;
    }
    if (i == n) return open;
  }
  return false;
}

void GSF_LevelSelection::PlaySpecialLevel(int n) {
  if (!SpecialLevelOwned(n)) {
    eng::Log::Info("Level selection: special level " + std::to_string(n + 1) + " is not owned yet");
    return;
  }
  if (state->loading) return;
  state->loading = true;
  Play(soundProps.nextBtnSFX);
  GameManager& gm = GameManager::Instance();
  gm.currentMode = SpecialMode();
  gm.selectedLevel = n;
  Show(levelSelectionUI.loadingPanel, true);
  StartRoutine(LoadScene());
}

// Each button image in the grid is written, so the previous highlight is cleared without
// remembering which button had it.
void GSF_LevelSelection::SelectedSprite(eng::GameObject* grid, int selected) {
  if (!grid) return;
  for (int i = 0; i < grid->transform().childCount(); ++i)
    if (auto* img = ChildAt(grid, i)->GetComponent<eng::Image>())
      img->sprite = i == selected ? levelSelectionUI.currentImage : levelSelectionUI.defaultImage;
}

void GSF_LevelSelection::CheckLevelStatus() {
  if (state->modeIndex < 0 || state->modeIndex > 3) return;
  UpdateLevels(GridOf(state->modeIndex), CounterOf(state->modeIndex));
}

void GSF_LevelSelection::UpdateLevels(eng::GameObject* grid, int open) {
  if (!grid) return;
  for (int i = 0; i < grid->transform().childCount(); ++i) {
    eng::GameObject* button = ChildAt(grid, i);
    if (eng::Text* label = ChildText(button, 1)) label->text = LevelLabel(i);
    eng::Button* b = ButtonOf(button);
    // Only the level PLAY starts is highlighted: a button clicked before (on an earlier visit
    // of this grid) goes back to the ordinary picture.
    if (auto* img = button->GetComponent<eng::Image>())
      img->sprite = i + 1 == open ? levelSelectionUI.currentImage : levelSelectionUI.defaultImage;
    if (i + 1 == open) {
      state->selectedLevel = i;
      if (b) b->interactable = true;
      Show(ChildAt(button, 3), false);
    } else if (i < open) {
      state->selectedLevel = i;
      if (b) b->interactable = true;
      Show(ChildAt(button, 3), false);
    } else {
      if (b) b->interactable = false;
    }
  }
}

// selectedLevel goes to GameManager before LoadScene is called, because LoadScene reads it from
// there for its log line. The index is passed on as it is, counted from 0.
void GSF_LevelSelection::PlayLevel() {
  Play(soundProps.nextBtnSFX);
  LogEvents::Instance().Event(AnalyticsEvents::LevelSelectionCompleted());
  GameManager::Instance().selectedLevel = state->selectedLevel;
  Show(levelSelectionUI.loadingPanel, true);
  StartRoutine(LoadScene());
}

// This is an ordinary function that builds and returns the routine of LoadSceneWithProgress, so
// the log line is written as soon as PlayLevel calls it, before the routine is started. The logged
// numbers add 1 to level and vehicle but leave the mode counted from 0.
eng::Routine GSF_LevelSelection::LoadScene() {
  const std::string target(SceneName(NextScene));
  const GameManager& gm = GameManager::Instance();
  eng::Log::Info("Level selection: loading '" + target + "' for mode " +
                 std::to_string(gm.currentMode) + " level " + std::to_string(gm.selectedLevel + 1) +
                 " with vehicle " + std::to_string(gm.selectedPlayer + 1));
  return LoadSceneWithProgress(
      target,
      LoadingPanel(levelSelectionUI.loadingPanel, levelSelectionUI.loadProgressText,
                   levelSelectionUI.barFill, false),
      LeadInInterstitial(LoadingSequence, LoadingSequenceID));
}

void GSF_LevelSelection::BackBtn() {
  Play(soundProps.backBtnSFX);
  LogEvents::Instance().Event(AnalyticsEvents::LevelSelectionToPlayerSelection());
  eng::SceneManager::LoadScene(std::string(SceneName(PreviousScene)));
}

// Escape goes back on Android alone, and without the sound and the analytics event that BackBtn
// adds.
void GSF_LevelSelection::Update() {
  if (eng::Application::platform() == eng::Platform::Android && eng::Input::GetKey("escape"))
    eng::SceneManager::LoadScene(std::string(SceneName(PreviousScene)));
}

void GSF_LevelSelection::ShowAds(int sequence, std::string placement) {
  GSF_AdsManager::ShowInterstitial(sequence, placement);
}

void GSF_LevelSelection::ModeActivation() {
  GameManager::Instance().currentMode = state->modeIndex;
  for (int mode = 0; mode < 4 && mode < int(modePanels.size()); ++mode) {
    eng::GameObject* card = ChildAt(modePanels[mode].get(), 0);
    if (!card) continue;
    const int c = CounterOf(mode);
    if (c > 0) {
      eng::GameObject* grid = GridOf(mode);
      const int levels = grid ? grid->transform().childCount() : 0;
      if (eng::Text* progress = ChildText(card, 3))
        progress->text = std::to_string(c) + "/" + std::to_string(levels);
      Show(ChildAt(card, 4), false);
    } else if (eng::Button* b = ButtonOf(card)) {
      b->interactable = false;
    }
  }
  const int last = int(modePanels.size()) - 1;
  Show(levelSelectionUI.leftBtn, state->modeIndex != 0);
  Show(levelSelectionUI.rightBtn, state->modeIndex != last);
  for (int i = 0; i < int(modePanels.size()); ++i) Show(modePanels[i], i == state->modeIndex);
}

void GSF_LevelSelection::SwitchMode(int step) {
  // The arrows hide at the ends; a step past them (a key held through the change) is refused
  // rather than leaving the carousel on a panel that does not exist.
  const int next = state->modeIndex + step;
  if (next < 0 || next >= int(modePanels.size())) return;
  state->modeIndex = next;
  ModeActivation();
}

void GSF_LevelSelection::SpecialEvents() {
  Play(soundProps.defaultBtnSFX);
  if (eng::Text* coins = levelSelectionUI.totalCoins.get()) {
    if (eng::Transform* parent = coins->transform().parent()) parent->gameObject().SetActive(true);
    coins->text = std::to_string(SaveData::Instance().Coins);
  }
  Show(levelSelectionUI.normalLevelPanel, false);
  Show(levelSelectionUI.specialLevelPanel, true);
  Show(levelSelectionUI.eventsBtn, false);
  Show(levelSelectionUI.levelsBtn, true);
}

void GSF_LevelSelection::NormalLevels() {
  Play(soundProps.defaultBtnSFX);
  Show(levelSelectionUI.normalLevelPanel, true);
  Show(levelSelectionUI.specialLevelPanel, false);
  Show(levelSelectionUI.eventsBtn, true);
  Show(levelSelectionUI.levelsBtn, false);
}

void GSF_LevelSelection::UnlockBtn(int n) {
  Play(soundProps.defaultBtnSFX);
  if (eng::Text* t = levelSelectionUI.notEnoughCoins.get()) t->gameObject().SetActive(false);
  if (n < 0 || n >= int(specialLevelProps.size())) {
    eng::Log::Warning("Level selection: special level " + std::to_string(n) +
                      " is not one of the " + std::to_string(specialLevelProps.size()) +
                      " special levels");
    return;
  }
  state->lockedLevelIndex = n;
  Show(levelSelectionUI.unlockPanel, true);
  eng::GameObject* window = ChildAt(levelSelectionUI.unlockPanel.get(), 0);
  // The title names the event, so the offer cannot be taken for another card's.
  if (eng::Text* title = ChildText(ChildAt(window, 0), 0))
    title->text = "UNLOCK EVENT " + std::to_string(n + 1);
  eng::GameObject* option = ChildAt(window, 1);
  if (eng::Text* price = ChildText(option, 0))
    price->text = std::to_string(specialLevelProps[n].unlockCoins);
}

void GSF_LevelSelection::PurchaseWithCoins() {
  if (eng::Text* t = levelSelectionUI.notEnoughCoins.get()) t->gameObject().SetActive(false);
  Play(soundProps.buyingBtnSFX);
  const int n = state->lockedLevelIndex;
  if (n < 0 || n >= int(specialLevelProps.size())) return;
  SaveData& save = SaveData::Instance();
  if (save.Coins < specialLevelProps[n].unlockCoins) {
    if (eng::Text* t = levelSelectionUI.notEnoughCoins.get()) {
      t->text = MissingCoinsText(specialLevelProps[n].unlockCoins - save.Coins);
      t->gameObject().SetActive(true);
    }
    eng::Log::Info(kNotEnoughCoins);
    return;
  }
  Show(levelSelectionUI.unlockPanel, false);
  save.EventsUnlocked += 1;
  save.Coins -= specialLevelProps[n].unlockCoins;
  SetText(levelSelectionUI.totalCoins, std::to_string(save.Coins));
  CheckLevelStatus();
  // Spent coins are saved at once like every other change, so quitting now cannot lose them.
  GSF_SaveLoad::SaveProgress();
  ShowSpecialLevels();
}

void GSF_LevelSelection::CancleBtn() {
  Play(soundProps.defaultBtnSFX);
  Show(levelSelectionUI.unlockPanel, false);
}

void GSF_LevelSelection::ShowSpecialLevels() {
  // Each button's child 1 is its lock (pressing it offers the purchase), child 2 its price and
  // child 3 its play mark; an owned one reads PLAY and starts its level. Only the next one in
  // order is offered; the others say which comes first.
  bool offered = false;
  for (int n = 0; n < int(specialLevelProps.size()); ++n) {
    SpecialLevelProperties& s = specialLevelProps[n];
    eng::GameObject* button = s.gamelLevel ? &s.gamelLevel->gameObject() : nullptr;
    const bool open = SpecialLevelOwned(n);
    eng::GameObject* lock = ChildAt(button, 1);
    Show(lock, !open);
    Show(ChildAt(button, 3), open);
    if (eng::Text* price = ChildText(button, 2))
      price->text = open ? "PLAY" : std::to_string(s.unlockCoins);
    if (eng::Text* label = ChildText(lock, 1))
      label->text = open || !offered ? "UNLOCK" : "EVENT " + std::to_string(n) + " FIRST";
    if (eng::Button* buy = ButtonOf(lock)) {
      buy->interactable = !open && !offered;
      if (!open) offered = true;
    }
  }
}

}  // namespace game
