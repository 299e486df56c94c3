#include "game/menus/UIAnimations.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"

namespace game {

void UIAnimationsManager::Reflect(eng::data::Visitor& v) {
  SKY_FIELD(v, scaleAbleItems);
  SKY_FIELD(v, nonScaleAbleItems);
  SKY_FIELD(v, isInitialDelay);
  SKY_FIELD(v, initialDelay);
  SKY_FIELD(v, scaleTime);
  SKY_FIELD(v, nextScaleDelay);
  SKY_FIELD(v, appearTime);
  SKY_FIELD(v, noOfRotations);
  SKY_FIELD(v, alphaChange);
  SKY_FIELD(v, fromTo);
  SKY_FIELD(v, scaleFrom);
  SKY_FIELD(v, scaleTo);
  SKY_FIELD(v, ignoreTime);
  SKY_FIELD(v, scaleType);
  SKY_FIELD(v, animationType);
  SKY_FIELD(v, reFresh);
}

void UIAnimationsManager::OnEnable() {
  AnimEffect();
}

void UIAnimationsManager::OnDisable() {
  // The sequence and its fades are routines of this object and end with it; the tweens
  // live on the elements and are removed here.
  for (auto& item : scaleAbleItems)
    if (eng::GameObject* go = item.get()) eng::tween::Stop(*go);
}

// reFresh works as a one-shot trigger: it is cleared before the restart, so setting it once gives
// one restart.
void UIAnimationsManager::Update() {
  if (!reFresh) return;
  reFresh = false;
  AnimEffect();
}

void UIAnimationsManager::AnimEffect() {
  StopAllRoutines();  // a showing during a running pop-in starts over
  if (!scaleAbleItems.empty()) {
    for (auto& item : scaleAbleItems) {
      eng::GameObject* go = item.get();
      if (!go) continue;
      // The old tween goes first; left running, it would overwrite the start scale set on the next
      // line.
      eng::tween::Stop(*go);
      go->transform().SetLocalScale(fromTo ? scaleFrom : eng::Vec3(0));
      if (auto* image = go->GetComponent<eng::Image>(); image && (fromTo || alphaChange))
        image->color = eng::Color{0, 0, 0, 0};
      go->SetActive(false);
    }
    StartRoutine(AnimEffectAction());
  }
  for (auto& item : nonScaleAbleItems)
    if (eng::GameObject* go = item.get()) go->SetActive(false);
}

namespace {
// Both routines measure and wait on the same clock; with ignoreTime it is the unscaled one, which
// keeps running while the time scale is zero.
double Now(bool realTime) {
  return realTime ? eng::Time::unscaledTime() : eng::Time::time();
}
}  // namespace

eng::Routine UIAnimationsManager::AnimEffectAction() {
  // Each element starts at its own moment from the start of the sequence, so the waits do not
  // add a frame each to the spacing.
  const bool real = ignoreTime;
  double next = Now(real);
  if (isInitialDelay) {
    next += initialDelay;
    const double d = next - Now(real);
    if (real)
      co_await eng::WaitForSecondsRealtime(d);
    else
      co_await eng::WaitForSeconds(d);
  }
  // Indexing, not iterators: a handler may change the list while the sequence waits.
  for (std::size_t i = 0; i < scaleAbleItems.size(); ++i) {
    eng::Ref<eng::GameObject> item = scaleAbleItems[i];
    if (eng::GameObject* go = item.get()) {
      go->SetActive(true);
      auto* image = go->GetComponent<eng::Image>();
      if (fromTo && image) image->color = eng::Color{1, 1, 1, 1};
      const eng::Vec3 target = fromTo ? scaleTo : eng::Vec3(1);
      eng::tween::Args scale;
      scale.Set(x, target.x).Set(y, target.y).Set(z, target.z).Set(time, scaleTime);
      scale.Set(ignoretimescale, ignoreTime).Set(easeType, eng::data::EnumName(scaleType));
      eng::tween::ScaleTo(*go, scale);
      const int spin = static_cast<int>(animationType);
      if (spin >= 1 && spin <= 3) {
        // Spins always run on scaled time, whatever ignoreTime says.
        eng::tween::Args rotate;
        rotate.Set(spin == 1 ? x : spin == 2 ? y : z, noOfRotations).Set(time, scaleTime);
        rotate.Set(easeType, "linear").Set("islocal", true);
        eng::tween::RotateTo(*go, rotate);
      }
      if (alphaChange) StartRoutine(TransparencyManager(item));
    }
    next += nextScaleDelay;
    const double d = next - Now(real);
    if (real)
      co_await eng::WaitForSecondsRealtime(d);
    else
      co_await eng::WaitForSeconds(d);
  }
  for (auto& item : nonScaleAbleItems)
    if (eng::GameObject* go = item.get()) go->SetActive(true);
}

eng::Routine UIAnimationsManager::TransparencyManager(eng::Ref<eng::GameObject> refItem) {
  const float steps = appearTime * 60.0f;
  const float step = steps > 0 ? 1.0f / steps : 1.0f;
  const double interval = appearTime / 60.0;
  const bool real = ignoreTime;
  const double start = Now(real);
  int made = 0;
  while (made < steps) {
    if (real)
      co_await eng::WaitForSecondsRealtime(interval);
    else
      co_await eng::WaitForSeconds(interval);
    // Steps come every interval whatever the frame rate: a slow frame makes up the missed ones.
    const double due = interval > 0 ? (Now(real) - start) / interval + 1e-6 : steps;
    // Looked up again after each wait, since the element may have been destroyed meanwhile.
    eng::GameObject* go = refItem.get();
    if (!go) co_return;
    auto* image = go->GetComponent<eng::Image>();
    // made counts steps even without an image, so the loop ends. At appearTime 1 a step is due
    // every 1/60 s: a frame of 0.05 s makes three at once, and the 1e-6 keeps rounding from
    // dropping the third.
    for (; made < steps && made + 1 <= due; ++made)
      if (image) image->color = eng::Color{1, 1, 1, image->color.a + step};
  }
}

void PunchEffect::Reflect(eng::data::Visitor& v) {
  SKY_FIELD(v, scaleTime);
  SKY_FIELD(v, fromScale);
  SKY_FIELD(v, toScale);
}

void PunchEffect::EffetDown() {
  eng::tween::ScaleTo(gameObject(), {{"x", fromScale.x},
                                     {"y", fromScale.y},
                                     {"z", fromScale.z},
                                     {"time", scaleTime},
                                     {"ignoretimescale", true},
                                     {"easeType", "easeOutBack"}});
}

void PunchEffect::EffetUp() {
  // Starts from fromScale however far the press tween got, so a quick tap still shows the full
  // punch.
  transform().SetLocalScale(fromScale);
  eng::tween::ScaleTo(gameObject(), {{"x", toScale.x},
                                     {"y", toScale.y},
                                     {"z", toScale.z},
                                     {"time", scaleTime},
                                     {"ignoretimescale", true},
                                     {"easeType", "easeOutBack"}});
}

void PositionManager::Start() {
  if (state->isPositionSet) return;
  state->parentPos = transform().localPosition();
  if (eng::Transform* child = transform().GetChild(0)) state->childPos = child->localPosition();
  state->isPositionSet = true;
}

void PositionManager::OnEnable() {
  // Until Start has recorded them the stored positions are zero, and applying them would move the
  // element to its parent's origin.
  if (!state->isPositionSet) return;
  transform().SetLocalPosition(state->parentPos);
  if (eng::Transform* child = transform().GetChild(0)) child->SetLocalPosition(state->childPos);
}

}  // namespace game
