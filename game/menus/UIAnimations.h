#pragma once
// Interface animations placed on panels and buttons by the scene layout: a panel's elements
// popping in one after another each time it is shown (UIAnimationsManager), a press-and-release
// scale punch on a button (PunchEffect), and an element put back where it first stood each time
// it is shown (PositionManager). They hold no game logic; all motion goes through eng::tween.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace eng::data {
class Visitor;
}

namespace game {

// The enumerator's name is the ease name handed to the scale tween.
enum class ScaleType {
  linear = 0,
  easeOutBack = 1,
  easeInBack = 2,
  easeInBounce = 3,
  easeOutBounce = 4,
  easeOutElastic = 5,
  easeInElastic = 6,
};

// Which spin goes with the pop-in: none, or about x, y or z.
enum class AnimationType {
  firstAnimType = 0,
  secondAnimType = 1,
  thirdAnimType = 2,
  forthAnimType = 3
};

class UIAnimationsManager : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> scaleAbleItems;
  std::vector<eng::Ref<eng::GameObject>> nonScaleAbleItems;
  bool isInitialDelay = false;
  float initialDelay = 0;
  float scaleTime = 1;
  float nextScaleDelay = 0.3f;
  float appearTime = 1;
  float noOfRotations = 2;
  bool alphaChange = false;
  bool fromTo = false;
  eng::Vec3 scaleFrom{0};
  eng::Vec3 scaleTo{0};
  bool ignoreTime = false;
  ScaleType scaleType = ScaleType::linear;
  AnimationType animationType = AnimationType::firstAnimType;
  bool reFresh = false;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Resets every element and starts the pop-in; runs on each showing.
  void AnimEffect();
  eng::Routine AnimEffectAction();
  eng::Routine TransparencyManager(eng::Ref<eng::GameObject> refItem);

  void Reflect(eng::data::Visitor& v);

 private:
  std::string x = "x", y = "y", z = "z", time = "time", easeType = "easeType",
              ignoretimescale = "ignoretimescale";
};

class PunchEffect : public eng::Behaviour {
 public:
  float scaleTime = 0.3f;
  eng::Vec3 fromScale{1};
  eng::Vec3 toScale{1};

  // Bound to the element's pointer down and up.
  void EffetDown();
  void EffetUp();

  void Reflect(eng::data::Visitor& v);
};

class PositionManager : public eng::Behaviour {
 public:
  void Start() override;
  void OnEnable() override;

 private:
  struct State {
    bool isPositionSet = false;
    eng::Vec3 parentPos{0};
    eng::Vec3 childPos{0};
  };
  eng::Fresh<State> state;
};

}  // namespace game
