#include "game/menus/GSF_PlayerSelection.h"

#include <cstdlib>

#include "engine/render/ui/ModalOverlay.h"
#include "game/core/VehicleLooks.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/GameManager.h"
#include "game/core/PrizeClaim.h"
#include "game/core/SaveData.h"
#include "game/core/SceneLoading.h"
#include "game/menus/GSF_MainMenu.h"
#include "game/menus/MenuWidgets.h"
#include "game/services/GSF_AdsManager.h"
#include "game/services/LogEvents.h"

namespace game {

void PlayerProperties::Reflect(eng::data::Visitor& v) {
  v.Field("playerName", playerName);
  // The bounds of 0 to 100 match GetPlayerInfo, which divides the three stats by 100 to fill their
  // bars.
  v.Field("playerHealth", playerHealth, {0, 100});
  v.Field("playerDamage", playerDamage, {0, 100});
  v.Field("playerRange", playerRange, {0, 100});
  v.Field("playerObject", playerObject);
  ReflectTerms(v);
  v.Field("updateNow", updateNow);
}

void PlayerSelection_Sounds::Reflect(eng::data::Visitor& v) {
  v.Field("bgMusic", bgMusic);
  v.Field("defaultBtnSFX", defaultBtnSFX);
  v.Field("nextBtnSFX", nextBtnSFX);
  v.Field("backBtnSFX", backBtnSFX);
  v.Field("selectionBtnSFX", selectionBtnSFX);
  v.Field("purchasingSFX", purchasingSFX);
}

void PlayerSelectionUI::Reflect(eng::data::Visitor& v) {
  v.Field("buyBtn", buyBtn);
  v.Field("nextBtn", nextBtn);
  v.Field("profileImg", profileImg);
  v.Field("buyingCoinSlot", buyingCoinSlot);
  v.Field("loadingFillBar", loadingFillBar);
  v.Field("profileName", profileName);
  v.Field("requiredCoins", requiredCoins);
  v.Field("loadProgressText", loadProgressText);
  v.Field("totalCoins", totalCoins);
  v.Field("buyingPopup", buyingPopup);
  v.Field("notEnoughCoins", notEnoughCoins);
  v.Field("rightBtn", rightBtn);
  v.Field("leftBtn", leftBtn);
  v.Field("loadingPanel", loadingPanel);
}

void PlayerStats::Reflect(eng::data::Visitor& v) {
  v.Field("healthFill", healthFill);
  v.Field("damageFill", damageFill);
  v.Field("rangeFill", rangeFill);
}

void GSF_PlayerSelection::Reflect(eng::data::Visitor& v) {
  v.Field("soundProps", soundProps);
  v.Field("uIElements", uIElements);
  v.Field("playerStats", playerStats);
  v.Field("playerAvatars", playerAvatars);
  v.Field("playerProps", playerProps);
  v.Field("PreviousScene", PreviousScene);
  v.Field("NextScene", NextScene);
  v.Field("SequenceID", SequenceID);
  v.Field("vehicleName", vehicleName);
}

namespace {
// These two turn an unset reference into a null object, which Show and ChildText accept, so
// callers need no checks of their own.
eng::GameObject* ObjectOf(const eng::Ref<eng::Button>& b) {
  return b ? &b->gameObject() : nullptr;
}
eng::GameObject* ObjectOf(const eng::Ref<eng::Image>& i) {
  return i ? &i->gameObject() : nullptr;
}
}  // namespace

void GSF_PlayerSelection::Start() {
  StartMenuScreen(AnalyticsEvents::PlayerSelectionStarted());
  // Has to precede PlayerSelectionSettings, which would otherwise switch off the scene's own
  // source and leave the carried music playing.
  AdoptKeptMusic(soundProps.bgMusic);
  // The counter starts at 0, the first vehicle, so there is nothing to the left yet.
  Show(uIElements.leftBtn, false);
  SetInitialValues();
  PlayerSelectionSettings();
  GetPlayerInfo();
  const SaveData& save = SaveData::Instance();
  // No profile yet: the main menu's placeholder name, not an empty badge.
  SetText(uIElements.profileName,
          save.ProfileName.empty() ? GSF_MainMenu::kDefaultProfileName : save.ProfileName);
  if (eng::Image* img = uIElements.profileImg.get()) {
    if (save.SelectedAvatar >= 0 && save.SelectedAvatar < int(playerAvatars.size()))
      img->sprite = playerAvatars[save.SelectedAvatar];
    else
      eng::Log::Warning("Vehicle selection: the saved avatar " +
                        std::to_string(save.SelectedAvatar) + " is not one of the " +
                        std::to_string(playerAvatars.size()) +
                        " avatar pictures; the picture is left as it is");
  }
  GSF_AdsManager::ShowInterstitial(SequenceID, "Player Selection");
}

void GSF_PlayerSelection::SetInitialValues() {
  std::vector<PlayerProps>& saved = SaveData::Instance().Players;
  const int m = int(playerProps.size());
  const int n = int(saved.size());
  if (n < m) {
    for (int i = 0; i < m; ++i) {
      if (playerProps[i].updateNow && i < n)
        UpdateData(i);
      else if (i >= n)
        AddNewData(i);
    }
  } else if (n >= 1) {
    for (int i = 0; i < m; ++i)
      if (playerProps[i].updateNow) UpdateData(i);
  }
  // A daily prize may have given a vehicle before its record existed.
  const bool unlocked = ApplyPendingUnlocks(SaveData::Instance());
  for (int i = 0; i < m; ++i) {
    const PlayerProps& s = saved[i];
    PlayerProperties& p = playerProps[i];
    p.playerName = s.playerName;
    p.playerRange = s.playerRange;
    p.playerHealth = s.playerHealth;
    p.playerDamage = s.playerDamage;
    p.isLocked = s.isLocked;
  }
  GSF_SaveLoad::SaveProgress();
  if (GSF_SaveLoad::SaveProblem().empty() && (unlocked || m > 0))
    ForgetPendingUnlocks(SaveData::Instance());
}

// Leaves isLocked out on purpose of the merge: a refreshed vehicle keeps its saved lock state, so
// a bought one is not locked again. The index must already exist in Players.
void GSF_PlayerSelection::UpdateData(int i) {
  PlayerProps& s = SaveData::Instance().Players[i];
  const PlayerProperties& p = playerProps[i];
  s.playerName = p.playerName;
  s.playerRange = p.playerRange;
  s.playerHealth = p.playerHealth;
  s.playerDamage = p.playerDamage;
}

// Unlike UpdateData, this also takes isLocked from the scene, as the starting state of a vehicle
// the profile has not met before. It appends, so index must equal the current number of records.
void GSF_PlayerSelection::AddNewData(int i) {
  const PlayerProperties& p = playerProps[i];
  PlayerProps s;
  s.playerName = p.playerName;
  s.playerRange = p.playerRange;
  s.playerHealth = p.playerHealth;
  s.playerDamage = p.playerDamage;
  s.isLocked = p.isLocked;
  SaveData::Instance().Players.push_back(s);
}

// Here the effects follow the sound setting, whereas the main menu's button sounds follow the
// music setting.
void GSF_PlayerSelection::PlayerSelectionSettings() {
  SilenceSwitchedOff(soundProps.bgMusic,
                     {soundProps.defaultBtnSFX, soundProps.nextBtnSFX, soundProps.backBtnSFX,
                      soundProps.selectionBtnSFX, soundProps.purchasingSFX});
}

// Null when the counter is outside the catalogue, as with an empty one. The pointer refers into
// playerProps and is good only until that vector changes size.
PlayerProperties* GSF_PlayerSelection::Shown() {
  const int i = state->playerCounter;
  return i >= 0 && i < int(playerProps.size()) ? &playerProps[i] : nullptr;
}

// Redraws everything that depends on the counter: it hides the other models and fills the bars,
// name and buttons from the shown vehicle. Call it after any change to the counter, a lock or the
// coins.
void GSF_PlayerSelection::GetPlayerInfo() {
  SetText(uIElements.totalCoins, CoinText(SaveData::Instance().Coins));
  for (int i = 0; i < int(playerProps.size()); ++i) {
    PlayerProperties& p = playerProps[i];
    if (i != state->playerCounter) {
      Show(p.playerObject, false);
      continue;
    }
    // Dividing by a float keeps the fraction: 75 gives 0.75, where integer division would give 0.
    if (eng::Image* f = playerStats.healthFill.get()) f->SetFillAmount(p.playerHealth / 100.0f);
    if (eng::Image* f = playerStats.damageFill.get()) f->SetFillAmount(p.playerDamage / 100.0f);
    if (eng::Image* f = playerStats.rangeFill.get()) f->SetFillAmount(p.playerRange / 100.0f);
    Show(p.playerObject, true);
    SetText(vehicleName, p.playerName);
    // Buy and Next exclude each other: a locked vehicle offers Buy, an unlocked one Next.
    if (p.isLocked) {
      if (p.unlockType == UnlockType::withCoins) Show(ObjectOf(uIElements.buyingCoinSlot), true);
      if (eng::Text* price = ChildText(ObjectOf(uIElements.buyingCoinSlot), 0))
        price->text = std::to_string(p.unlockCoins);
      Show(ObjectOf(uIElements.buyBtn), true);
      Show(ObjectOf(uIElements.nextBtn), false);
    } else {
      Show(ObjectOf(uIElements.buyingCoinSlot), false);
      Show(ObjectOf(uIElements.buyBtn), false);
      Show(ObjectOf(uIElements.nextBtn), true);
    }
  }
}

void GSF_PlayerSelection::ScrollSelect(int index) {
  if (index < 0 || index >= int(playerProps.size())) {
    // An index past the catalogue would send gameplay a vehicle that does not exist.
    eng::Log::Warning("Vehicle selection: vehicle " + std::to_string(index) +
                      " is not one of the " + std::to_string(playerProps.size()) +
                      " configured vehicles");
    return;
  }
  GameManager::Instance().selectedPlayer = index;
  Play(soundProps.selectionBtnSFX);
  state->playerCounter = index;
  GetPlayerInfo();
}

// With 3 vehicles, a press at index 1 moves to 2 and hides the right arrow. A further call at the
// end moves nothing and only plays the sound and stores the same index again.
void GSF_PlayerSelection::RightSeletionBtn() {
  Play(soundProps.selectionBtnSFX);
  const int m = int(playerProps.size());
  if (state->playerCounter < m - 1) {
    Show(uIElements.leftBtn, true);
    ++state->playerCounter;
    GetPlayerInfo();
  }
  if (state->playerCounter == m - 1) Show(uIElements.rightBtn, false);
  GameManager::Instance().selectedPlayer = state->playerCounter;
}

// Mirror of the right arrow: stepping from 1 to 0 brings the right arrow back and hides the left
// one.
void GSF_PlayerSelection::LeftSelectionBtn() {
  Play(soundProps.selectionBtnSFX);
  if (state->playerCounter > 0) {
    Show(uIElements.rightBtn, true);
    --state->playerCounter;
    GetPlayerInfo();
  }
  if (state->playerCounter == 0) Show(uIElements.leftBtn, false);
  GameManager::Instance().selectedPlayer = state->playerCounter;
}

void GSF_PlayerSelection::BuyBtn() {
  Play(soundProps.defaultBtnSFX);
  if (PlayerProperties* p = Shown())
    SetText(uIElements.requiredCoins, std::to_string(p->unlockCoins));
  if (eng::Text* t = uIElements.notEnoughCoins.get()) t->gameObject().SetActive(false);
  Show(uIElements.buyingPopup, true);
}

void GSF_PlayerSelection::BuyWithCoins() {
  Play(soundProps.defaultBtnSFX);
  PlayerProperties* p = Shown();
  SaveData& save = SaveData::Instance();
  if (!p) return;
  if (save.Coins < p->unlockCoins) {
    // The popup stays open and says how far the balance is from the price.
    if (eng::Text* t = uIElements.notEnoughCoins.get()) {
      t->text = MissingCoinsText(p->unlockCoins - save.Coins);
      t->gameObject().SetActive(true);
    }
    eng::Log::Info("Vehicle selection: " + MissingCoinsText(p->unlockCoins - save.Coins));
    return;
  }
  Play(soundProps.purchasingSFX);
  Show(uIElements.buyingPopup, false);
  save.Coins -= p->unlockCoins;
  p->isLocked = false;
  if (state->playerCounter < int(save.Players.size()))
    save.Players[state->playerCounter].isLocked = false;
  GSF_SaveLoad::SaveProgress();
  GetPlayerInfo();
  SetText(uIElements.totalCoins, std::to_string(save.Coins));
}

void GSF_PlayerSelection::CancelPopup() {
  Play(soundProps.defaultBtnSFX);
  Show(uIElements.buyingPopup, false);
}

void GSF_PlayerSelection::PlayLevel() {
  LogEvents::Instance().Event(AnalyticsEvents::PlayerSelectionToLevelSelection());
  GameManager& gm = GameManager::Instance();
  // Stored again because the player may go on without having touched the arrows, in which case
  // nothing on this screen has set selectedPlayer yet.
  gm.selectedPlayer = state->playerCounter;
  gm.selectedTexture = state->playerCounter;
  Show(uIElements.loadingPanel, true);
  StartRoutine(LoadScene());
}

eng::Routine GSF_PlayerSelection::LoadScene() {
  return LoadSceneWithProgress(std::string(SceneName(NextScene)),
                               LoadingPanel(uIElements.loadingPanel, uIElements.loadProgressText,
                                            uIElements.loadingFillBar, true),
                               LeadInSound(soundProps.nextBtnSFX));
}

// Going back loads the scene directly, without the loading panel or a routine.
void GSF_PlayerSelection::BackBtn() {
  Play(soundProps.backBtnSFX);
  LogEvents::Instance().Event(AnalyticsEvents::PlayerSelectionToMainMenu());
  eng::SceneManager::LoadScene(std::string(SceneName(PreviousScene)));
}

void GSF_PlayerSelection::ShowAds(int sequence, std::string placement) {
  GSF_AdsManager::ShowInterstitial(sequence, placement);
}

bool GSF_PlayerSelection::CardUp() const {
  const eng::GameObject* popup = uIElements.buyingPopup.get();
  const eng::GameObject* loading = uIElements.loadingPanel.get();
  return (popup && popup->activeInHierarchy()) || (loading && loading->activeInHierarchy());
}

void ModelTurntable::Start() {
  state->selection = eng::FindObjectOfType<GSF_PlayerSelection>();
  // "Vehicle3" shows the catalogue's third vehicle.
  const std::string& n = gameObject().name();
  const auto digits = n.find_first_of("0123456789");
  if (n.rfind("Vehicle", 0) == 0 && digits != std::string::npos)
    DressDisplayModel(gameObject(), std::atoi(n.c_str() + digits) - 1);
}

void ModelTurntable::Update() {
  // Behind a modal card the model is hidden under the dim: standing still, it costs no redraws.
  eng::Engine* e = gameObject().engine();
  if (const auto* modal = e ? e->FindSystem<eng::ModalOverlaySystem>() : nullptr;
      modal && modal->visible())
    return;
  if (const GSF_PlayerSelection* s = state->selection.get(); s && s->CardUp()) return;
  state->owed += eng::Time::unscaledDeltaTime();
  const double step = stepsPerSecond > 0 ? 1.0 / stepsPerSecond : 0.0;
  if (state->owed < step) return;
  transform().Rotate(eng::Vec3(0, float(degreesPerSecond * state->owed), 0));
  state->owed = 0;
}

void ModelTurntable::Reflect(eng::data::Visitor& v) {
  v.Field("degreesPerSecond", degreesPerSecond);
  v.Field("stepsPerSecond", stepsPerSecond);
}

}  // namespace game
