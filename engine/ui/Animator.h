#pragma once
// eng::Animator: named states of small key-frame animations on one object (a button's
// "Shake", a "NoVideoAnim"). Tracks set the object's local position / scale / Euler
// angles or its graphic's colour, linearly between keys; on a widget the position is
// the offset from its laid-out place (see RectTransform.h). A state may loop, or move on
// to `next` when it ends (else it holds its last keys). Triggers move between states
// through transitions; a trigger stays set until a transition takes it.
// Runs in Update, on scaled time or, with UpdateMode::UnscaledTime, on real time.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

namespace data {
class Visitor;
}

enum class AnimProperty { Position, Scale, Rotation, Color };

struct AnimKey {
  float time = 0;
  Vec4 value{0, 0, 0, 0};  // xyz (degrees for rotation) or rgba
  void Reflect(data::Visitor& v);
};

struct AnimTrack {
  AnimProperty property = AnimProperty::Position;
  std::vector<AnimKey> keys;  // in time order
  void Reflect(data::Visitor& v);
  Vec4 Sample(float t) const;
};

struct AnimState {
  std::string name;
  float length = 0;  // seconds; 0 means the time of the last key
  bool loop = false;
  std::string next;  // state to enter when a non-looping state ends; empty: hold
  std::vector<AnimTrack> tracks;
  void Reflect(data::Visitor& v);
  float Duration() const;
};

struct AnimTransition {
  std::string from;  // a state name, or "*" / empty for any state
  std::string trigger;
  std::string to;
  void Reflect(data::Visitor& v);
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Behaviour {
 public:
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;
  std::string defaultState;  // empty: the first state
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  float speed = 1;

  void Reflect(data::Visitor& v);
  // Every activation starts again from the default state.
  void OnEnable() override;
  void Update() override;

  // Enters a state at normalizedTime (0..1) of it and applies its keys at once. An
  // unknown name warns, naming the object, and changes nothing.
  void Play(std::string_view state, float normalizedTime = 0);
  void SetTrigger(std::string_view name);
  // The bindable forms.
  void PlayBinding(const std::string& state) { Play(state); }
  void SetTriggerBinding(const std::string& name) { SetTrigger(name); }
  void ResetTrigger(std::string_view name);
  bool HasState(std::string_view name) const { return FindState(name) != nullptr; }

  const std::string& currentStateName() const { return current_; }
  float stateTime() const { return time_; }
  // Time into the state over its duration; beyond 1 for a held non-looping state.
  float normalizedTime() const;

  // Advances by dt seconds of the animator's clock (Update calls it with the frame's).
  void Step(float dt);

 private:
  const AnimState* FindState(std::string_view name) const;
  void Apply(const AnimState& state, float t);
  bool TakeTransition();

  std::string current_;
  float time_ = 0;
  std::unordered_set<std::string> triggers_;
};

}  // namespace eng
