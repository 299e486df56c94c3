#include "game/menus/MenuExtras.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Selectable.h"
#include "game/menus/GSF_MainMenu.h"
#include "game/menus/MenuWidgets.h"
#include "game/services/AdService.h"
#include "game/services/GSF_AdsManager.h"

namespace game {

void ButtonSound::Reflect(eng::data::Visitor& v) {
  v.Field("sound", sound);
}

void ButtonSound::Awake() {
  if (auto* b = gameObject().GetComponent<eng::Button>()) {
    eng::Ref<eng::AudioSource> s = sound;
    b->AddListener([s] { Play(s); });
  }
}

void MenuCoinsOffer::Reflect(eng::data::Visitor& v) {
  v.Field("menu", menu);
  v.Field("SequenceID", SequenceID);
  v.Field("noVideoLabel", noVideoLabel);
}

void MenuCoinsOffer::Start() {
  Show(noVideoLabel, false);
  AdService* ads = AdService::Instance();
  if (!ads) return;
  eng::Ref<MenuCoinsOffer> self(this);
  state_->listener = ads->AddCompletedListener([self](AdKind kind, int, bool watched) {
    MenuCoinsOffer* offer = self.get();
    if (!offer || !offer->state_->waiting || kind != AdKind::RewardedVideo) return;
    offer->state_->waiting = false;
    if (watched && offer->menu) offer->menu->GetRewardedCoins();
  });
}

void MenuCoinsOffer::OnDestroy() {
  if (AdService* ads = AdService::Instance(); ads && state_->listener)
    ads->RemoveListener(state_->listener);
  state_->listener = 0;
}

void MenuCoinsOffer::WatchVideo() {
  AdService* ads = AdService::Instance();
  if (!ads || !ads->IsRewardedVideoReady()) {
    Show(noVideoLabel, true);
    Invoke([this] { Show(noVideoLabel, false); }, 2.0f);
    return;
  }
  state_->waiting = true;
  GSF_AdsManager::ShowRewardedVideo(SequenceID, "Rewarded Video");
}

}  // namespace game
