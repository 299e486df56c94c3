#include "game/gameplay/GSF_OfferWall.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Binding.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Selectable.h"
#include "game/core/SaveData.h"
#include "game/gameplay/GSF_GameController.h"
#include "game/services/AdService.h"
#include "game/services/GSF_AdsManager.h"
#include "game/services/WatchCard.h"

namespace game {

namespace {

// The main menu lives in another module; reach its registered operation by type name.
eng::GameObject* FindMainMenu() {
  eng::GameObject* found = nullptr;
  eng::Engine::Current().ForEachObject(
      [&](eng::GameObject& go) {
        // This return leaves only the lambda, not the walk; it keeps the first match from being
        // replaced by a later one.
        if (found) return;
        for (const auto& c : go.components())
          if (c->typeName() == "GSF_MainMenu") found = &go;
      },
      false);
  return found;
}

}  // namespace

void Rewarded_Videos_Properties::Reflect(eng::data::Visitor& v) {
  v.Field("rewardType", rewardType);
  v.Field("rewardPanel", rewardPanel);
  v.Field("AdVideoBtn", AdVideoBtn);
}

void GSF_OfferWall::Reflect(eng::data::Visitor& v) {
  v.Field("rewardType", rewardType);
  v.Field("videosProperties", videosProperties);
  v.Field("SequenceID", SequenceID);
}

void GSF_OfferWall::Start() {
  SetupOfferWalls();
  // Readiness and completion come from the ad service; a completion counts only for the
  // rewarded video this component asked for, and only when it was watched to the end.
  if (AdService* ads = AdService::Instance()) {
    isVideo = ads->IsRewardedVideoReady();
    eng::Ref<GSF_OfferWall> self(this);
    state->readyListener = ads->AddReadyListener([self](bool ready) {
      if (GSF_OfferWall* w = self.get()) w->isVideo = ready;
    });
    state->completedListener = ads->AddCompletedListener([self](AdKind kind, int, bool watched) {
      GSF_OfferWall* w = self.get();
      if (!w || kind != AdKind::RewardedVideo || !w->state->awaitingVideo) return;
      w->state->awaitingVideo = false;
      if (watched) WatchCard::Instance().ShowPaid(w->PayAndTell());
    });
    state->listening = ads;
  } else {
    isVideo = true;  // no ad network: the reward card is always there
  }
  StartRoutine(CheckRewardedVideo());
}

void GSF_OfferWall::OnDestroy() {
  // The listener ids belong to the service that issued them, so they are removed only if that same
  // instance is still current.
  if (AdService* ads = AdService::Instance(); ads && ads == state->listening) {
    ads->RemoveListener(state->readyListener);
    ads->RemoveListener(state->completedListener);
  }
  state->listening = nullptr;
}

void GSF_OfferWall::SetupOfferWalls() {
  // A second wiring would give each button two listeners, and one press would then run
  // ShowRewardedVideo twice.
  if (state->wired) return;
  state->wired = true;
  eng::Ref<GSF_OfferWall> self(this);
  for (int i = 0; i < int(videosProperties.size()); ++i) {
    eng::Button* button = videosProperties[i].AdVideoBtn.get();
    // Entries without a button are skipped but keep their number: if entry 0 has none, entry 1's
    // button still passes 1.
    if (!button) continue;
    button->AddListener([self, i] {
      if (GSF_OfferWall* w = self.get()) w->ShowRewardedVideo(i);
    });
  }
}

eng::Routine GSF_OfferWall::CheckRewardedVideo() {
  co_await eng::WaitForSecondsRealtime(2.0);
  if (AdService* ads = AdService::Instance())
    isVideo = ads->IsRewardedVideoReady();
  else
    isVideo = true;
}

// Pays the offer pressed last and tells the player what it paid.
std::string GSF_OfferWall::PayAndTell() {
  const long long before = SaveData::Instance().Coins;
  RewardedVideoCompleted();
  const long long paid = SaveData::Instance().Coins - before;
  return paid > 0 ? "+" + std::to_string(paid) + " coins" : std::string();
}

void GSF_OfferWall::ShowRewardedVideo(int _Index) {
  rewardIndex = _Index;
  if (isVideo) {
    if (!AdService::Instance()) {
      // No ad network: a short card the player chose, counting down to the reward.
      eng::Ref<GSF_OfferWall> self(this);
      WatchCard::Instance().Open([self]() -> std::string {
        GSF_OfferWall* w = self.get();
        return w ? w->PayAndTell() : std::string();
      });
      return;
    }
    isVideo = false;
    state->awaitingVideo = true;
    GSF_AdsManager::ShowRewardedVideo(SequenceID, "Rewarded Video");
    return;
  }
  if (_Index < 0 || _Index >= int(videosProperties.size())) return;
  eng::Button* button = videosProperties[_Index].AdVideoBtn.get();
  if (!button) return;
  if (eng::Animator* anim = button->gameObject().GetComponentInChildren<eng::Animator>())
    anim->Play("NoVideoAnim");
}

void GSF_OfferWall::RewardedVideoCompleted() {
  if (rewardIndex < 0 || rewardIndex >= int(videosProperties.size())) return;
  switch (videosProperties[rewardIndex].rewardType) {
    case RewardType::coinsBoost:
      if (GSF_GameController* gc = eng::FindObjectOfType<GSF_GameController>()) {
        gc->DoubleYourReward();
        // A level's reward doubles once: the offer is spent.
        if (eng::Button* button = videosProperties[rewardIndex].AdVideoBtn.get())
          button->interactable = false;
      } else if (eng::GameObject* menu = FindMainMenu()) {
        eng::data::Binding{menu, "GSF_MainMenu", "GetRewardedCoins", std::nullopt}.Invoke();
        StartRoutine(CheckRewardedVideo());
      }
      break;
    case RewardType::revivePlayer:
      eng::Log::Info("Revive Player");
      break;
    case RewardType::skipLevel:
      eng::Log::Info("Skip Level");
      break;
  }
}

}  // namespace game
