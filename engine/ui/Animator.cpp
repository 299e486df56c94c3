#include "engine/ui/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Graphic.h"

namespace eng {

void AnimKey::Reflect(data::Visitor& v) {
  SKY_FIELD(v, time);
  SKY_FIELD(v, value);
}

void AnimTrack::Reflect(data::Visitor& v) {
  SKY_FIELD(v, property);
  SKY_FIELD(v, keys);
}

// Holds the first and last values outside the keys and blends linearly between the two around t,
// so keys at 0 and 2 s sampled at 0.5 give f = 0.25. Two keys at the same time make a jump: the
// first applies at that time, the second just after it.
Vec4 AnimTrack::Sample(float t) const {
  if (keys.empty()) return Vec4(0);
  if (t <= keys.front().time) return keys.front().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const AnimKey& a = keys[i - 1];
    const AnimKey& b = keys[i];
    if (t <= b.time) {
      const float span = b.time - a.time;
      const float f = span > 0 ? (t - a.time) / span : 1.0f;
      return a.value + (b.value - a.value) * f;
    }
  }
  return keys.back().value;
}

void AnimState::Reflect(data::Visitor& v) {
  SKY_FIELD(v, name);
  SKY_FIELD(v, length);
  SKY_FIELD(v, loop);
  SKY_FIELD(v, next);
  SKY_FIELD(v, tracks);
}

float AnimState::Duration() const {
  if (length > 0) return length;
  float last = 0;
  for (auto& t : tracks)
    if (!t.keys.empty()) last = std::max(last, t.keys.back().time);
  return last;
}

void AnimTransition::Reflect(data::Visitor& v) {
  SKY_FIELD(v, from);
  SKY_FIELD(v, trigger);
  SKY_FIELD(v, to);
}

void Animator::Reflect(data::Visitor& v) {
  SKY_FIELD(v, states);
  SKY_FIELD(v, transitions);
  SKY_FIELD(v, defaultState);
  SKY_FIELD(v, updateMode);
  SKY_FIELD(v, speed);
}

const AnimState* Animator::FindState(std::string_view name) const {
  for (auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

void Animator::OnEnable() {
  // Triggers left from before this activation must not fire a transition on the first Step.
  triggers_.clear();
  const std::string& first =
      defaultState.empty() ? (states.empty() ? defaultState : states[0].name) : defaultState;
  if (!first.empty()) Play(first);
}

void Animator::Update() {
  Step(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime()
                                                      : Time::deltaTime());
}

void Animator::Play(std::string_view name, float normalizedTime) {
  const AnimState* s = FindState(name);
  if (!s) {
    Log::Warning("Animator on '" + gameObject().path() + "' has no state \"" + std::string(name) +
                 "\"");
    return;
  }
  current_ = s->name;
  // The fraction becomes seconds: 0.25 of a 2 s state starts at 0.5. Negative values start at 0,
  // but there is no upper limit.
  time_ = std::max(0.0f, normalizedTime) * s->Duration();
  Apply(*s, time_);
}

void Animator::SetTrigger(std::string_view name) {
  triggers_.insert(std::string(name));
}
void Animator::ResetTrigger(std::string_view name) {
  triggers_.erase(std::string(name));
}

float Animator::normalizedTime() const {
  const AnimState* s = FindState(current_);
  if (!s) return 0;
  const float d = s->Duration();
  return d > 0 ? time_ / d : 1.0f;
}

bool Animator::TakeTransition() {
  for (auto& t : transitions) {
    // The first match in list order wins, so a wildcard placed early hides later transitions with
    // the same trigger.
    if (!(t.from.empty() || t.from == "*" || t.from == current_)) continue;
    if (!triggers_.count(t.trigger)) continue;
    // The trigger is spent even when the target state turns out to be unknown to Play.
    triggers_.erase(t.trigger);
    Play(t.to);
    return true;
  }
  return false;
}

void Animator::Step(float dt) {
  // Runs before time advances, so dt already counts in the state just entered.
  TakeTransition();
  const AnimState* s = FindState(current_);
  if (!s) return;
  time_ += dt * speed;
  const float d = s->Duration();
  if (time_ >= d) {
    if (s->loop && d > 0) {
      // Keeps the overshoot so loops don't drift: with d = 2, a time of 2.3 becomes 0.3.
      time_ = std::fmod(time_, d);
    } else if (!s->next.empty() && s->next != s->name && FindState(s->next)) {
      Apply(*s, d);  // land on the last keys before moving on
      Play(s->next);
      return;
    }
  }
  Apply(*s, time_);
}

void Animator::Apply(const AnimState& state, float t) {
  Transform& tr = transform();
  for (auto& track : state.tracks) {
    // An empty track samples as zero, which would collapse the scale or blank the colour.
    if (track.keys.empty()) continue;
    const Vec4 v = track.Sample(t);
    switch (track.property) {
      case AnimProperty::Position:
        tr.SetLocalPosition(Vec3(v));
        break;
      case AnimProperty::Scale:
        tr.SetLocalScale(Vec3(v));
        break;
      case AnimProperty::Rotation:
        tr.SetLocalEulerAngles(Vec3(v));
        break;
      case AnimProperty::Color:
        if (auto* g = gameObject().GetComponent<Graphic>()) g->color = Color{v.x, v.y, v.z, v.w};
        break;
    }
  }
}

}  // namespace eng
