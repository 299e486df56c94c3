#include "game/menus/MenuWidgets.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/BgSoundController.h"

namespace game {

std::string CoinText(int coins) {
  return coins <= 0 ? "000" : std::to_string(coins);
}

void Show(eng::GameObject* obj, bool visible) {
  if (obj) obj->SetActive(visible);
}

void Show(const eng::Ref<eng::GameObject>& obj, bool visible) {
  Show(obj.get(), visible);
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

void AdoptKeptMusic(eng::Ref<eng::AudioSource>& bgMusic) {
  BgSoundController* keeper = BgSoundController::Instance();
  if (!keeper) return;
  auto* kept = keeper->gameObject().GetComponent<eng::AudioSource>();
  if (!kept || kept == bgMusic.get()) return;
  if (eng::AudioSource* own = bgMusic.get()) own->Stop();
  bgMusic = kept;
}

eng::GameObject* ChildAt(eng::GameObject* obj, int index) {
  if (!obj || index < 0 || index >= obj->transform().childCount()) return nullptr;
  return &obj->transform().GetChild(index)->gameObject();
}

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
