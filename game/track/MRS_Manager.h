#pragma once
// MRS_Manager: moves, rotates and scales its object with up to three tweens, started on
// activation (isOnEnable) or when a trigger zone calls StartTweening, with a fixed or a
// random pause between the repetitions of a looping tween; remembers the first pose and
// puts the object back on ResetObject. The tweens themselves belong to eng::tween.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace eng::data {
class Visitor;
}
namespace eng::tween {
class Tween;
}

namespace game {

enum class MoveNow : std::int32_t { no = 0, yes = 1 };
enum class RotateNow : std::int32_t { no = 0, yes = 1 };
enum class ScaleNow : std::int32_t { no = 0, yes = 1 };
enum class EaseType : std::int32_t {
  linear = 0,
  spring = 1,
  easeOutBack = 2,
  easeInBack = 3,
  easeInBounce = 4,
  easeOutBounce = 5,
  easeOutElastic = 6,
  easeInElastic = 7,
};
enum class LoopType : std::int32_t { none = 0, loop = 1, pingPong = 2 };
enum class RotationType : std::int32_t { angle = 0, rotations = 1 };

// Registers the names of EaseType and LoopType (the tween module's names), which the
// scenes, the level files and the tweens all take from the reflection. Idempotent.
void RegisterMotionEnums();

struct MovementProperties {
  MoveNow moveNow = MoveNow::no;
  EaseType easeType = EaseType::linear;
  LoopType loopType = LoopType::none;
  eng::Vec3 movePosition{0};
  float moveTime = 1;
  bool isLocal = true;
  bool ignoreTimeScale = false;
  bool fixMoveDelay = false;
  float fixMoveDelayValue = 0;
  bool randomMoveDelay = false;
  float minMoveDelayValue = 0;
  float maxMoveDelayValue = 0;
  // Editing hooks: the two pause options are exclusive.
  void OnFixChange() { randomMoveDelay = false; }
  void OnRandomChange() { fixMoveDelay = false; }
  void Reflect(eng::data::Visitor& v);
};

struct RotationProperties {
  RotateNow rotateNow = RotateNow::no;
  EaseType easeType = EaseType::linear;
  LoopType loopType = LoopType::none;
  RotationType rotationType = RotationType::angle;
  eng::Vec3 rotationAngle{0};
  float rotationTime = 1;
  bool isLocal = true;
  bool ignoreTimeScale = false;
  bool fixRotationDelay = false;
  float fixRotationDelayValue = 0;
  bool randomRotationDelay = false;
  float minRotationDelayValue = 0;
  float maxRotationDelayValue = 0;
  void OnFixChange() { randomRotationDelay = false; }
  void OnRandomChange() { fixRotationDelay = false; }
  void Reflect(eng::data::Visitor& v);
};

struct ScaleProperties {
  ScaleNow scaleNow = ScaleNow::no;
  EaseType easeType = EaseType::linear;
  LoopType loopType = LoopType::none;
  eng::Vec3 scaleValue{1};
  float scaleTime = 1;
  bool isLocal = true;
  bool ignoreTimeScale = false;
  bool fixScaleDelay = false;
  float fixScaleDelayValue = 0;
  bool randomScaleDelay = false;
  float minScaleDelayValue = 0;
  float maxScaleDelayValue = 0;
  void OnFixChange() { randomScaleDelay = false; }
  void OnRandomChange() { fixScaleDelay = false; }
  void Reflect(eng::data::Visitor& v);
};

class MRS_Manager : public eng::Behaviour {
 public:
  bool isOnEnable = false;
  MovementProperties movementProps;
  RotationProperties rotationProps;
  ScaleProperties scaleProps;

  void OnEnable() override;
  void StartTweening();
  // Back to the local pose of the first activation (scale and running tweens untouched).
  void ResetObject();
  // Ends the running tweens and pause routines and restores the first scale, so a reset
  // piece stays put until it is started again (trigger zones call it on reset).
  void StopAnimations();

  void InitializeMove();
  void InitializeRotate();
  void InitializeScale();

  // The tween handles StartTweening took (null while none).
  eng::tween::Tween* moveTween() const;
  eng::tween::Tween* rotateTween() const;
  eng::tween::Tween* scaleTween() const;
  bool isInitialized() const { return state->isInitialized; }
  eng::Vec3 initialPosition() const { return state->initialPosition; }
  eng::Quat initialRotation() const { return state->initialRotation; }

  void Reflect(eng::data::Visitor& v);

 private:
  struct State {
    bool canMove = false, canRorate = false, canScale = false;
    bool setMoveDelay = false, setRotationDelay = false, setScaleDelay = false;
    eng::Ref<eng::tween::Tween> moveTween, rotateTween, scaleTween;
    eng::Vec3 initialPosition{0};
    eng::Quat initialRotation{1, 0, 0, 0};
    eng::Vec3 initialScale{1};
    bool isInitialized = false;
  };
  eng::Fresh<State> state;

  eng::tween::Tween* Handle(int kind);  // an eng::tween::Tween::Kind
  void MovementHandler();
  void RotationHandler();
  void ScaleHandler();
  eng::Routine MovementDelayManager();
  eng::Routine RotationDelayManager();
  eng::Routine ScaleDelayManager();

  // One tween's pause settings, as its properties hold them now.
  struct Pause {
    bool fix, random, ignoreTimeScale;
    float fixValue, minValue, maxValue, time;
  };
  Pause MovementPause() const;
  Pause RotationPause() const;
  Pause ScalePause() const;
  // The pause routine of one tween kind; `read` gives its settings, `can` and `set` are its
  // running and pause-pending flags in the state.
  eng::Routine DelayManager(int kind, Pause (MRS_Manager::*read)() const, bool State::*can,
                            bool State::*set);
};

}  // namespace game
