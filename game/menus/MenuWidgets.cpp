#include "game/menus/MenuWidgets.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/BgSoundController.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/services/LogEvents.h"

namespace game {

std::string CoinText(int coins) {
  return std::to_string(std::max(0, coins));
}

std::string MissingCoinsText(int missing) {
  return "Not enough coins: " + std::to_string(missing) + " more needed";
}

void Show(eng::GameObject* obj, bool visible) {
  if (obj) obj->SetActive(visible);
}

void Show(const eng::Ref<eng::GameObject>& obj, bool visible) {
  Show(obj.get(), visible);
}

void Stop(const eng::Ref<eng::AudioSource>& source) {
  if (eng::AudioSource* s = source.get()) s->Stop();
}

void Play(const eng::Ref<eng::AudioSource>& source) {
  // A disabled source stays silent (the sound settings switch sources off).
  if (eng::AudioSource* s = source.get(); s && s->isActiveAndEnabled()) s->Play();
}

void EnableSource(const eng::Ref<eng::AudioSource>& source, bool enabled) {
  if (eng::AudioSource* s = source.get()) s->SetEnabled(enabled);
}

void SetText(const eng::Ref<eng::Text>& label, const std::string& text) {
  if (eng::Text* t = label.get()) t->text = text;
}

void StartMenuScreen(const AnalyticsEvent& started) {
  LogEvents::Instance().Event(started);
  eng::Time::SetTimeScale(1);
  eng::AudioListener::SetPause(false);
  GameManager& gm = GameManager::Instance();
  // Loading once is essential: a second load on a later screen could replace progress held in
  // memory.
  if (!gm.Initialized) {
    gm.Initialized = true;
    GSF_SaveLoad::LoadProgress();
  }
}

// Only switches sources off; it does not turn any back on when a setting is on.
void SilenceSwitchedOff(const eng::Ref<eng::AudioSource>& music,
                        std::initializer_list<eng::Ref<eng::AudioSource>> effects) {
  const SaveData& save = SaveData::Instance();
  if (!save.isMusic) EnableSource(music, false);
  if (!save.isSound)
    for (const auto& effect : effects) EnableSource(effect, false);
}

void AdoptKeptMusic(eng::Ref<eng::AudioSource>& bgMusic) {
  BgSoundController* keeper = BgSoundController::Instance();
  if (!keeper) return;
  auto* kept = keeper->gameObject().GetComponent<eng::AudioSource>();
  // Stops here if the screen already holds the carried source; going on would stop the very music
  // meant to continue.
  if (!kept || kept == bgMusic.get()) return;
  // The own source is stopped before the reference moves on, since bgMusic is the handle used to
  // reach it.
  if (eng::AudioSource* own = bgMusic.get()) own->Stop();
  bgMusic = kept;
}

eng::GameObject* ChildAt(eng::GameObject* obj, int index) {
  if (!obj || index < 0 || index >= obj->transform().childCount()) return nullptr;
  return &obj->transform().GetChild(index)->gameObject();
}

// Text on the child itself takes precedence over text deeper down.
eng::Text* ChildText(eng::GameObject* obj, int index) {
  eng::GameObject* child = ChildAt(obj, index);
  if (!child) return nullptr;
  if (auto* t = child->GetComponent<eng::Text>()) return t;
  return child->GetComponentInChildren<eng::Text>(true);
}

eng::Image* ChildImage(eng::GameObject* obj, int index) {
  eng::GameObject* child = ChildAt(obj, index);
  return child ? child->GetComponent<eng::Image>() : nullptr;
}

eng::Button* ButtonOf(eng::GameObject* obj) {
  return obj ? obj->GetComponent<eng::Button>() : nullptr;
}

}  // namespace game
