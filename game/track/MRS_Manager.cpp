#include "game/track/MRS_Manager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/tween/Tween.h"

namespace game {

namespace {
// The tween setting keys, as the tweening library reads them.
constexpr const char* xAxis = "x";
constexpr const char* yAxis = "y";
constexpr const char* zAxis = "z";
constexpr const char* easeTypeKey = "easetype";
constexpr const char* isLocalKey = "islocal";
constexpr const char* tweenTime = "time";
constexpr const char* loopTypeKey = "loopType";
constexpr const char* ignoreTimeScaleKey = "ignoretimescale";

eng::tween::Args Settings(const eng::Vec3& v, float time, bool isLocal, bool ignoreTimeScale,
                          EaseType ease, LoopType loop) {
  eng::tween::Args a;
  a.Set(xAxis, v.x).Set(yAxis, v.y).Set(zAxis, v.z).Set(tweenTime, time);
  a.Set(isLocalKey, isLocal).Set(ignoreTimeScaleKey, ignoreTimeScale);
  a.Set(easeTypeKey, eng::data::EnumName(ease)).Set(loopTypeKey, eng::data::EnumName(loop));
  return a;
}
}  // namespace

void RegisterMotionEnums() {
  static const bool registered = [] {
    eng::data::RegisterEnum<EaseType>(
        "EaseType", {"linear", "spring", "easeOutBack", "easeInBack", "easeInBounce",
                     "easeOutBounce", "easeOutElastic", "easeInElastic"});
    eng::data::RegisterEnum<LoopType>("LoopType", {"none", "loop", "pingPong"});
    return true;
  }();
  (void)registered;
}

void MovementProperties::Reflect(eng::data::Visitor& v) {
  SKY_FIELD(v, moveNow);
  SKY_FIELD(v, easeType);
  SKY_FIELD(v, loopType);
  SKY_FIELD(v, movePosition);
  SKY_FIELD(v, moveTime);
  SKY_FIELD(v, isLocal);
  SKY_FIELD(v, ignoreTimeScale);
  SKY_FIELD(v, fixMoveDelay);
  SKY_FIELD(v, fixMoveDelayValue);
  SKY_FIELD(v, randomMoveDelay);
  SKY_FIELD(v, minMoveDelayValue);
  SKY_FIELD(v, maxMoveDelayValue);
}

void RotationProperties::Reflect(eng::data::Visitor& v) {
  SKY_FIELD(v, rotateNow);
  SKY_FIELD(v, easeType);
  SKY_FIELD(v, loopType);
  SKY_FIELD(v, rotationType);
  SKY_FIELD(v, rotationAngle);
  SKY_FIELD(v, rotationTime);
  SKY_FIELD(v, isLocal);
  SKY_FIELD(v, ignoreTimeScale);
  SKY_FIELD(v, fixRotationDelay);
  SKY_FIELD(v, fixRotationDelayValue);
  SKY_FIELD(v, randomRotationDelay);
  SKY_FIELD(v, minRotationDelayValue);
  SKY_FIELD(v, maxRotationDelayValue);
}

void ScaleProperties::Reflect(eng::data::Visitor& v) {
  SKY_FIELD(v, scaleNow);
  SKY_FIELD(v, easeType);
  SKY_FIELD(v, loopType);
  SKY_FIELD(v, scaleValue);
  SKY_FIELD(v, scaleTime);
  SKY_FIELD(v, isLocal);
  SKY_FIELD(v, ignoreTimeScale);
  SKY_FIELD(v, fixScaleDelay);
  SKY_FIELD(v, fixScaleDelayValue);
  SKY_FIELD(v, randomScaleDelay);
  SKY_FIELD(v, minScaleDelayValue);
  SKY_FIELD(v, maxScaleDelayValue);
}

void MRS_Manager::Reflect(eng::data::Visitor& v) {
  SKY_FIELD(v, isOnEnable);
  SKY_FIELD(v, movementProps);
  SKY_FIELD(v, rotationProps);
  SKY_FIELD(v, scaleProps);
}

eng::tween::Tween* MRS_Manager::moveTween() const {
  return state->moveTween.get();
}
eng::tween::Tween* MRS_Manager::rotateTween() const {
  return state->rotateTween.get();
}
eng::tween::Tween* MRS_Manager::scaleTween() const {
  return state->scaleTween.get();
}

void MRS_Manager::OnEnable() {
  // Taken once only. Recording again on a later activation could store a half-moved pose as the
  // one to go back to.
  if (!state->isInitialized) {
    state->isInitialized = true;
    state->initialPosition = transform().localPosition();
    state->initialRotation = transform().localRotation();
    state->initialScale = transform().localScale();
  }
  // Comes before the starts, so that each activation moves and turns from the first pose.
  ResetObject();
  if (!isOnEnable) return;
  if (movementProps.moveNow == MoveNow::yes) InitializeMove();
  if (rotationProps.rotateNow == RotateNow::yes) InitializeRotate();
  if (scaleProps.scaleNow == ScaleNow::yes) InitializeScale();
}

void MRS_Manager::StartTweening() {
  if (!isOnEnable) {
    if (movementProps.moveNow == MoveNow::yes) InitializeMove();
    if (rotationProps.rotateNow == RotateNow::yes) InitializeRotate();
    if (scaleProps.scaleNow == ScaleNow::yes) InitializeScale();
  }
  // The last tween of each kind listed on the object wins.
  for (eng::tween::Tween* t : eng::tween::Tweens(gameObject())) {
    switch (t->kindId()) {
      case eng::tween::Tween::Kind::Move:
        state->moveTween = t;
        break;
      case eng::tween::Tween::Kind::Rotate:
        state->rotateTween = t;
        break;
      case eng::tween::Tween::Kind::Scale:
        state->scaleTween = t;
        break;
    }
  }
}

void MRS_Manager::ResetObject() {
  // Nothing remembered before the first activation: a zone reset before its pieces ever
  // moved must not send them to the origin.
  if (!state->isInitialized) return;
  transform().SetLocalPosition(state->initialPosition);
  transform().SetLocalRotation(state->initialRotation);
}

void MRS_Manager::StopAnimations() {
  eng::tween::Stop(gameObject());
  // The routines end before the flags are cleared, because one still waiting would raise its set
  // flag again afterwards.
  StopAllRoutines();
  State& s = *state;
  s.canMove = s.canRorate = s.canScale = false;
  s.setMoveDelay = s.setRotationDelay = s.setScaleDelay = false;
  s.moveTween.Reset();
  s.rotateTween.Reset();
  s.scaleTween.Reset();
  // Without a recorded pose initialScale is just its default of 1, which would overwrite the
  // object's real scale. Position and rotation are left to ResetObject.
  if (s.isInitialized) transform().SetLocalScale(s.initialScale);
}

// The flags go up first because the pause routine ends at once if canMove is down and waits while
// setMoveDelay is down. The tween is started before the routine so that Handle has something to
// find.
void MRS_Manager::InitializeMove() {
  state->canMove = true;
  state->setMoveDelay = true;
  MovementHandler();
  StartRoutine(MovementDelayManager());
}

void MRS_Manager::InitializeRotate() {
  state->canRorate = true;
  state->setRotationDelay = true;
  RotationHandler();
  StartRoutine(RotationDelayManager());
}

void MRS_Manager::InitializeScale() {
  state->canScale = true;
  state->setScaleDelay = true;
  ScaleHandler();
  StartRoutine(ScaleDelayManager());
}

// movePosition is the place to reach, not an offset from the present one.
void MRS_Manager::MovementHandler() {
  const MovementProperties& p = movementProps;
  eng::tween::MoveTo(gameObject(), Settings(p.movePosition, p.moveTime, p.isLocal,
                                            p.ignoreTimeScale, p.easeType, p.loopType));
}

void MRS_Manager::RotationHandler() {
  const RotationProperties& p = rotationProps;
  eng::tween::Args a = Settings(p.rotationAngle, p.rotationTime, p.isLocal, p.ignoreTimeScale,
                                p.easeType, p.loopType);
  // In this mode the turn is added to the present rotation, so (0, 2, 0) means two full turns
  // about y. The other mode turns to rotationAngle as a final pose.
  if (p.rotationType == RotationType::rotations) {
    // Whole turns: the components count turns about each axis.
    a.Set("rotation", 360.0f);
    eng::tween::RotateBy(gameObject(), a);
  } else {
    eng::tween::RotateTo(gameObject(), a);
  }
}

// scaleValue is the final scale, not a factor on the present one.
void MRS_Manager::ScaleHandler() {
  const ScaleProperties& p = scaleProps;
  eng::tween::ScaleTo(gameObject(), Settings(p.scaleValue, p.scaleTime, p.isLocal,
                                             p.ignoreTimeScale, p.easeType, p.loopType));
}

// The running tween of a kind on this object: the handle StartTweening took, or, when it never
// ran (an object started on activation alone), the tween found now, so its pauses still apply.
eng::tween::Tween* MRS_Manager::Handle(int kindIndex) {
  // The kind travels as an int because the header only forward declares Tween and cannot name its
  // nested enum.
  const auto kind = static_cast<eng::tween::Tween::Kind>(kindIndex);
  // A reference into state, so a tween found below is kept for the next call.
  eng::Ref<eng::tween::Tween>& ref = kind == eng::tween::Tween::Kind::Move     ? state->moveTween
                                     : kind == eng::tween::Tween::Kind::Rotate ? state->rotateTween
                                                                               : state->scaleTween;
  // The search runs only while the handle is empty. It does not stop at the first match, so the
  // last one listed wins, as in StartTweening.
  if (!ref)
    for (eng::tween::Tween* t : eng::tween::Tweens(gameObject()))
      if (t->kindId() == kind) ref = t;
  return ref.get();
}

// The values are matched to Pause by position. Several neighbours have the same type, so a swapped
// pair would still compile.
MRS_Manager::Pause MRS_Manager::MovementPause() const {
  const MovementProperties& p = movementProps;
  return {p.fixMoveDelay,      p.randomMoveDelay,   p.ignoreTimeScale, p.fixMoveDelayValue,
          p.minMoveDelayValue, p.maxMoveDelayValue, p.moveTime};
}

// rotationTime goes last, as the length of one run that DelayManager adds to a random pause.
MRS_Manager::Pause MRS_Manager::RotationPause() const {
  const RotationProperties& p = rotationProps;
  return {p.fixRotationDelay,      p.randomRotationDelay,   p.ignoreTimeScale,
          p.fixRotationDelayValue, p.minRotationDelayValue, p.maxRotationDelayValue,
          p.rotationTime};
}

MRS_Manager::Pause MRS_Manager::ScalePause() const {
  const ScaleProperties& p = scaleProps;
  return {p.fixScaleDelay,      p.randomScaleDelay,   p.ignoreTimeScale, p.fixScaleDelayValue,
          p.minScaleDelayValue, p.maxScaleDelayValue, p.scaleTime};
}

// The kind, the settings reader and both flags must belong to the same tween; a mix would let one
// kind's routine stop or delay another.
eng::Routine MRS_Manager::MovementDelayManager() {
  return DelayManager(int(eng::tween::Tween::Kind::Move), &MRS_Manager::MovementPause,
                      &State::canMove, &State::setMoveDelay);
}

eng::Routine MRS_Manager::RotationDelayManager() {
  return DelayManager(int(eng::tween::Tween::Kind::Rotate), &MRS_Manager::RotationPause,
                      &State::canRorate, &State::setRotationDelay);
}

eng::Routine MRS_Manager::ScaleDelayManager() {
  return DelayManager(int(eng::tween::Tween::Kind::Scale), &MRS_Manager::ScalePause,
                      &State::canScale, &State::setScaleDelay);
}

// The settings are read again at every step (and after every wait), so a change to the
// properties while a piece runs takes effect as it would on the fields themselves.
eng::Routine MRS_Manager::DelayManager(int kind, Pause (MRS_Manager::*read)() const,
                                       bool State::*can, bool State::*set) {
  Pause p = (this->*read)();
  // This test and the next are made only at the start. Switching a pause on later has no effect
  // until the tween is started again, and a tween that ignores the time scale gets no pauses from
  // here.
  if (!p.fix && !p.random) co_return;
  if (p.ignoreTimeScale) co_return;
  while (true) {
    // Ends the routine once a branch below has cleared its flag.
    if (!((*state).*can)) co_return;
    p = (this->*read)();
    // A fixed pause is written to the tween once, and the routine then finishes. A fixValue of 0
    // does not count, so the random settings get their chance.
    if (p.fix && p.fixValue > 0) {
      co_await eng::WaitForSeconds(0.05);
      // Settings and tween are both looked up after the wait, since either may have changed
      // meanwhile, and the tween may be gone.
      if (auto* t = Handle(kind)) t->delay = (this->*read)().fixValue;
      (*state).*can = false;
      co_await eng::NextFrame();
    } else if (p.random && p.minValue >= 0 && p.maxValue > 0) {
      // Looked up anew on each round and not used after the wait, when it might no longer exist.
      eng::tween::Tween* t = Handle(kind);
      // With no tween to be found yet, tries again on the next frame instead of giving up.
      if (!((*state).*set) || !t) {
        co_await eng::NextFrame();
        continue;
      }
      (*state).*set = false;
      // The upper bound is raised by 0.01, so a minimum of 1 and a maximum of 2 draw from 1 to
      // 2.01, and equal bounds still leave a small range.
      const float pause = eng::Random::Range(p.minValue, p.maxValue + 0.01f);
      t->delay = pause;
      // One pause plus one run of the tween, so a new pause is drawn about once a repetition. A
      // pause of 1.5 with a time of 2 waits 3.5 seconds.
      const double wait = double(pause) + p.time;
      co_await eng::WaitForSeconds(wait);
      (*state).*set = true;
      co_await eng::NextFrame();
    } else {
      (*state).*can = false;
      // Reached when a pause is switched on but its values are unusable, such as a random one with
      // a maximum of 0. The cleared flag ends the routine on the next round.
      co_await eng::NextFrame();
    }
  }
}

}  // namespace game
