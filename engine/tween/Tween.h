#pragma once
// eng::tween: move, rotate and scale tweens on a game object, started from a table of
// named settings (Args.h) and advanced by TweenSystem after the routines of each frame.
// It owns the timing, easing and looping of one property per tween; physics, UI colour
// fades and callbacks are not its job.
//
// Settings (names are case-insensitive; unknown names and wrong kinds of value are
// logged as warnings and ignored):
//   "x", "y", "z"      target components (To) or change (By); a To tween keeps the start
//                      value of a component it is not given
//   "position"         move To: the whole target (vector); "x"/"y"/"z" override parts
//   "rotation"         rotate: a vector is the whole target in degrees (RotateTo); a number
//                      is the degrees per unit of "x"/"y"/"z"/"amount" (360 counts turns)
//   "scale"            scale To: the whole target (vector)
//   "amount"           the By forms: the whole change (vector)
//   "time"             seconds of one pass (default 1; 0 completes on the first step)
//   "delay"            seconds before the first pass and before every restart (default 0)
//   "easetype"         ease name (Ease.h); default and fallback for unknown names:
//                      easeOutExpo
//   "looptype"         "none" (default), "loop" or "pingPong"
//   "islocal"          move and rotate in the parent's space (default false: world);
//                      scale is always local
//   "ignoretimescale"  run on real time, also while the time scale is 0 (default false)
//
// Timing: a tween started during a frame first advances on the next frame; it captures
// its start values when its first pass begins (after the initial delay). It replaces the
// other tweens of its kind on the object: at once when it has no delay, else when its
// first pass begins (so a delayed tween can follow one that is still running).
//
// Rotations run their Euler angles numerically from the start angles to the target, so a
// target of 360 about one axis is one full turn. The start angles are read in
// (-180, 180], from the smaller of the two Euler triples that give the same rotation.
//
// Ends: "none" snaps to the exact end value and removes the tween; "loop" jumps back to
// the start values, waits `delay`, runs again; "pingPong" waits `delay` at each end and
// runs back the same curve. Tweens on inactive objects, and disabled tweens, hold still.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"
#include "engine/tween/Args.h"
#include "engine/tween/Ease.h"

namespace eng::tween {

enum class LoopType { None, Loop, PingPong };

class Tween : public Behaviour {
 public:
  enum class Kind { Move, Rotate, Scale };

  // "move", "rotate" or "scale".
  std::string_view kind() const;
  Kind kindId() const { return settings_.kind; }

  // Seconds waited before the first pass and before every restart of a loop. May be
  // changed at any time; a wait in progress compares against the new value.
  float delay = 0;

  float time() const { return settings_.time; }
  Ease ease() const { return settings_.ease; }
  LoopType loopType() const { return settings_.loop; }
  bool isLocal() const { return settings_.isLocal; }
  bool ignoreTimeScale() const { return settings_.ignoreTimeScale; }
  // The first pass has begun (the initial delay is over and the start values are taken).
  bool started() const { return captured_; }
  // Passes completed so far (each leg of a ping-pong counts).
  int passes() const { return passes_; }
  // Finished, stopped or replaced: it no longer moves and goes at the end of the frame.
  bool stopped() const { return stopped_; }
  // Start and end values of a pass (valid once started): position, Euler angles in
  // degrees, or scale.
  Vec3 from() const { return from_; }
  Vec3 to() const { return to_; }

  // Removes the tween; idempotent. The object keeps its current pose.
  void Stop();

  void OnEnable() override;

 private:
  friend class TweenSystem;
  friend struct Starter;

  enum class Phase { Waiting, Running };

  void Advance(float dt);
  void BeginFirstPass();
  void ReplaceOthers(GameObject& obj);
  void Apply(float t);
  void Put(const Vec3& value);
  Vec3 Read() const;

  // What the tween does, fixed when it starts.
  struct Settings {
    Kind kind = Kind::Move;
    bool relative = false;  // a By tween
    Vec3 goal{0};           // target (To) or change (By)
    bool goalSet[3] = {false, false, false};
    float time = 1;
    Ease ease = kDefaultEase;
    LoopType loop = LoopType::None;
    bool isLocal = false;
    bool ignoreTimeScale = false;
  };
  Settings settings_;

  // Progress through the passes; a copy carries on from the same point.
  Phase phase_ = Phase::Waiting;
  bool captured_ = false;
  bool reversed_ = false;
  bool stopped_ = false;
  double waited_ = 0;  // double: a float sum of frame steps drifts past a pass end
  double elapsed_ = 0;
  int passes_ = 0;
  Vec3 from_{0}, to_{0};

  // Its place in the tween system: a copy registers afresh.
  struct Home {
    bool registered = false;
    std::int64_t bornFrame = -1;
  };
  Fresh<Home> home_;
};

// Start a tween on `obj`. The object keeps it as a component until it ends or is stopped.
Tween& MoveTo(GameObject& obj, const Args& args);
Tween& MoveBy(GameObject& obj, const Args& args);
Tween& RotateTo(GameObject& obj, const Args& args);
Tween& RotateBy(GameObject& obj, const Args& args);
Tween& ScaleTo(GameObject& obj, const Args& args);
// Multiplies the scale: "x"/"y"/"z"/"amount" are factors (a missing one is 1).
Tween& ScaleBy(GameObject& obj, const Args& args);

// Removes the object's tweens (of one kind: "move", "rotate", "scale"); its children keep
// theirs. The object stays where the tweens left it.
void Stop(GameObject& obj);
void Stop(GameObject& obj, std::string_view kind);
// The object's tweens that are still going, in component order.
std::vector<Tween*> Tweens(const GameObject& obj);

// Advances every registered tween in the AfterRoutines phase of the frame.
class TweenSystem : public EngineSystem {
 public:
  void AfterRoutines() override;
  void ClockRestarted(const ClockRestart& by) override;
  void Add(Tween& tween);
  // Tweens registered and not yet ended.
  std::size_t size() const { return tweens_.size(); }

 private:
  std::vector<Ref<Tween>> tweens_;
};

}  // namespace eng::tween

namespace eng {
// Makes tweens copyable by Instantiate. Tweens are runtime state only and have no
// scene-file form, so no fields are registered with eng::data. Safe to call repeatedly.
void RegisterTweenTypes();
}  // namespace eng
