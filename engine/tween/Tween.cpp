#include "engine/tween/Tween.h"

#include "engine/data/Reflect.h"
#include "engine/tween/TweenOnStart.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace eng::tween {
namespace {

std::string_view KindName(Tween::Kind kind) {
  switch (kind) {
    case Tween::Kind::Move:
      return "move";
    case Tween::Kind::Rotate:
      return "rotate";
    case Tween::Kind::Scale:
      return "scale";
  }
  return "move";
}

// An angle in (-180, 180]: a start read this way makes a target of 0 from a slightly
// negative angle a short move instead of nearly a full turn.
float Signed(float degrees) {
  degrees = std::fmod(degrees, 360.0f);
  if (degrees > 180) degrees -= 360;
  if (degrees <= -180) degrees += 360;
  return degrees;
}

// Every rotation has two Euler triples in the engine's order: (x, y, z) and
// (180 - x, y + 180, z + 180). QuatToEuler keeps x within 90 degrees of level, so a
// pitch of 100 reads as (80, 180, 180); the tween starts from the triple with the smaller
// angles, so that turning only x moves about x alone.
Vec3 StartAngles(const Vec3& e) {
  const Vec3 a(Signed(e.x), Signed(e.y), Signed(e.z));
  const Vec3 b(Signed(180 - e.x), Signed(e.y + 180), Signed(e.z + 180));
  const auto size = [](const Vec3& v) { return std::abs(v.x) + std::abs(v.y) + std::abs(v.z); };
  return size(b) < size(a) - 1e-3f ? b : a;
}

}  // namespace

// Reads the settings table into a tween, warning about anything it cannot use.
struct Starter {
  Tween& tween;
  const Args& args;
  std::string where;

  void Warn(const std::string& text) const { Log::Warning(where + text); }

  bool Number(const Setting& s, float& out) const {
    if (s.value.isNumber()) {
      out = float(s.value.number());
      return true;
    }
    Warn("\"" + s.name + "\" should be a number, not a " + std::string(s.value.kindName()) +
         " (ignored)");
    return false;
  }
  bool Flag(const Setting& s, bool& out) const {
    if (s.value.isBool() || s.value.isNumber()) {
      out = s.value.isBool() ? s.value.flag() : s.value.number() != 0;
      return true;
    }
    Warn("\"" + s.name + "\" should be true or false, not a " + std::string(s.value.kindName()) +
         " (ignored)");
    return false;
  }
  bool Vector(const Setting& s, Vec3& out) const {
    if (s.value.isVec3()) {
      out = s.value.vec3();
      return true;
    }
    Warn("\"" + s.name + "\" should be a vector, not a " + std::string(s.value.kindName()) +
         " (ignored)");
    return false;
  }

  static Tween& Start(GameObject& obj, Tween::Kind kind, bool relative, const Args& args) {
    auto tween = std::make_unique<Tween>();
    tween->settings_.kind = kind;
    tween->settings_.relative = relative;
    Starter starter{*tween, args,
                    "tween " + std::string(KindName(kind)) + " on '" + obj.path() + "': "};
    starter.Read();
    // Without a delay it would replace them on its first step anyway; doing it now keeps
    // them from moving the object once more, away from a pose set just before this start.
    if (tween->delay <= 0) tween->ReplaceOthers(obj);
    Tween& ref = *tween;
    obj.AttachComponent(std::move(tween));
    return ref;
  }

  // What the settings say of the goal, before it is worked out.
  struct GoalParts {
    float unit = 1;  // degrees per unit of x / y / z / amount (rotations only)
    float parts[3] = {0, 0, 0};
    bool partSet[3] = {false, false, false};
    Vec3 whole{0};
    bool wholeSet = false;
  };

  void Read() {
    GoalParts goal;
    for (const Setting& s : args.settings()) ReadSetting(s, goal);
    SetGoal(goal);
  }

  void ReadSetting(const Setting& s, GoalParts& goal) {
    Tween& t = tween;
    const bool rotate = t.settings_.kind == Tween::Kind::Rotate;
    // The named whole-vector setting of the To forms.
    const std::string_view wholeTo = t.settings_.kind == Tween::Kind::Move     ? "position"
                                     : t.settings_.kind == Tween::Kind::Rotate ? "rotation"
                                                                               : "scale";
    const std::string_view n = s.name;
    float f = 0;
    if (SameName(n, "x") || SameName(n, "y") || SameName(n, "z")) {
      const int i = std::tolower(static_cast<unsigned char>(n[0])) - 'x';
      if (Number(s, f)) {
        goal.parts[i] = f;
        goal.partSet[i] = true;
      }
    } else if (SameName(n, "time")) {
      if (Number(s, f)) {
        if (f < 0) Warn("\"time\" is negative (" + std::to_string(f) + "); using 0");
        t.settings_.time = std::max(0.0f, f);
      }
    } else if (SameName(n, "delay")) {
      if (Number(s, f)) {
        if (f < 0) Warn("\"delay\" is negative (" + std::to_string(f) + "); using 0");
        t.delay = std::max(0.0f, f);
      }
    } else if (SameName(n, "easetype")) {
      ReadEase(s);
    } else if (SameName(n, "looptype")) {
      ReadLoop(s);
    } else if (SameName(n, "islocal")) {
      Flag(s, t.settings_.isLocal);
    } else if (SameName(n, "ignoretimescale")) {
      Flag(s, t.settings_.ignoreTimeScale);
    } else if (rotate && SameName(n, "rotation") && s.value.isNumber()) {
      goal.unit = float(s.value.number());
    } else if (!t.settings_.relative && SameName(n, wholeTo)) {
      goal.wholeSet = Vector(s, goal.whole);
    } else if (t.settings_.relative && SameName(n, "amount")) {
      goal.wholeSet = Vector(s, goal.whole);
    } else {
      Warn("\"" + s.name + "\" is not a setting of this tween (ignored)");
    }
  }

  void ReadEase(const Setting& s) {
    if (!s.value.isString()) {
      Warn("\"" + s.name + "\" should be an ease name, not a " + std::string(s.value.kindName()) +
           "; using " + std::string(EaseName(kDefaultEase)));
    } else if (auto e = ParseEase(s.value.text())) {
      tween.settings_.ease = *e;
    } else {
      Warn("unknown ease \"" + s.value.text() + "\"; using " + std::string(EaseName(kDefaultEase)));
      tween.settings_.ease = kDefaultEase;
    }
  }

  void ReadLoop(const Setting& s) {
    const std::string& v = s.value.text();
    if (SameName(v, "none"))
      tween.settings_.loop = LoopType::None;
    else if (SameName(v, "loop"))
      tween.settings_.loop = LoopType::Loop;
    else if (SameName(v, "pingpong"))
      tween.settings_.loop = LoopType::PingPong;
    else
      Warn("unknown loop type " +
           (s.value.isString() ? "\"" + v + "\"" : "(a " + std::string(s.value.kindName()) + ")") +
           "; using none");
  }

  void SetGoal(const GoalParts& goal) {
    Tween& t = tween;
    const bool rotate = t.settings_.kind == Tween::Kind::Rotate;
    // A whole vector given in degrees is not scaled by the unit; parts and amounts are.
    const float wholeUnit = rotate && !t.settings_.relative ? 1.0f : (rotate ? goal.unit : 1.0f);
    const float partUnit = rotate ? goal.unit : 1.0f;
    const float none =
        t.settings_.kind == Tween::Kind::Scale ? 1.0f : 0.0f;  // a By form's missing part
    for (int i = 0; i < 3; ++i) {
      if (goal.partSet[i]) {
        t.settings_.goal[i] = goal.parts[i] * partUnit;
        t.settings_.goalSet[i] = true;
      } else if (goal.wholeSet) {
        t.settings_.goal[i] = goal.whole[i] * wholeUnit;
        t.settings_.goalSet[i] = true;
      } else if (t.settings_.relative) {
        t.settings_.goal[i] = none;
        t.settings_.goalSet[i] = true;
      }
    }
  }
};

std::string_view Tween::kind() const {
  return KindName(settings_.kind);
}

void Tween::OnEnable() {
  if (home_->registered) return;
  Engine* engine = gameObject().engine();
  if (!engine) return;
  if (stopped_) {  // a copy of a tween that had already ended
    engine->Destroy(*this);
    return;
  }
  home_->registered = true;
  home_->bornFrame = engine->time().frameCount;
  engine->System<TweenSystem>().Add(*this);
}

void Tween::Stop() {
  if (stopped_) return;
  stopped_ = true;
  if (Engine* engine = gameObject().engine()) engine->Destroy(*this);
}

Vec3 Tween::Read() const {
  const Transform& tr = transform();
  switch (settings_.kind) {
    case Kind::Move:
      return settings_.isLocal ? tr.localPosition() : tr.position();
    case Kind::Rotate: {
      return StartAngles(settings_.isLocal ? tr.localEulerAngles() : tr.eulerAngles());
    }
    case Kind::Scale:
      return tr.localScale();
  }
  return Vec3(0);
}

void Tween::Put(const Vec3& v) {
  Transform& tr = transform();
  switch (settings_.kind) {
    case Kind::Move:
      if (settings_.isLocal)
        tr.SetLocalPosition(v);
      else
        tr.SetPosition(v);
      break;
    case Kind::Rotate:
      if (settings_.isLocal)
        tr.SetLocalRotation(EulerToQuat(v));
      else
        tr.SetRotation(EulerToQuat(v));
      break;
    case Kind::Scale:
      tr.SetLocalScale(v);
      break;
  }
}

void Tween::ReplaceOthers(GameObject& obj) {
  // The newest tween of a kind wins: two tweens pulling one property would fight.
  for (Tween* other : obj.GetComponents<Tween>())
    if (other != this && other->settings_.kind == settings_.kind && !other->stopped_) other->Stop();
}

void Tween::BeginFirstPass() {
  captured_ = true;
  ReplaceOthers(gameObject());
  from_ = Read();
  for (int i = 0; i < 3; ++i) {
    if (settings_.relative)
      to_[i] = settings_.kind == Kind::Scale ? from_[i] * settings_.goal[i]
                                             : from_[i] + settings_.goal[i];
    else
      to_[i] = settings_.goalSet[i] ? settings_.goal[i] : from_[i];
  }
}

void Tween::Apply(float t) {
  const float p = reversed_ ? 1 - t : t;
  Put(from_ + (to_ - from_) * Evaluate(settings_.ease, p));
}

void Tween::Advance(float step) {
  // Frame steps are rounded floats: a pass due within a microsecond counts as done.
  constexpr double kEpsilon = 1e-6;
  if (stopped_ || step <= 0) return;
  double dt = step;
  while (!stopped_) {
    if (phase_ == Phase::Waiting) {
      const double need = std::max(0.0f, delay) - waited_;
      if (dt < need - kEpsilon) {
        waited_ += dt;
        return;
      }
      dt = std::max(0.0, dt - need);
      waited_ = 0;
      if (!captured_) BeginFirstPass();
      phase_ = Phase::Running;
    }
    const double remaining = settings_.time - elapsed_;
    if (dt < remaining - kEpsilon) {
      elapsed_ += dt;
      Apply(float(elapsed_ / settings_.time));
      return;
    }
    dt = std::max(0.0, dt - remaining);
    elapsed_ = 0;
    ++passes_;
    Put(reversed_ ? from_ : to_);  // exact end value, free of easing round-off
    switch (settings_.loop) {
      case LoopType::None:
        Stop();
        return;
      case LoopType::Loop:
        Put(from_);
        break;
      case LoopType::PingPong:
        reversed_ = !reversed_;
        break;
    }
    phase_ = Phase::Waiting;
    // A cycle of no length would spin forever; it turns over once per step instead.
    if (settings_.time <= 0 && delay <= 0) return;
  }
}

// ---------------------------------------------------------------- starters

Tween& MoveTo(GameObject& obj, const Args& args) {
  return Starter::Start(obj, Tween::Kind::Move, false, args);
}
Tween& MoveBy(GameObject& obj, const Args& args) {
  return Starter::Start(obj, Tween::Kind::Move, true, args);
}
Tween& RotateTo(GameObject& obj, const Args& args) {
  return Starter::Start(obj, Tween::Kind::Rotate, false, args);
}
Tween& RotateBy(GameObject& obj, const Args& args) {
  return Starter::Start(obj, Tween::Kind::Rotate, true, args);
}
Tween& ScaleTo(GameObject& obj, const Args& args) {
  return Starter::Start(obj, Tween::Kind::Scale, false, args);
}
Tween& ScaleBy(GameObject& obj, const Args& args) {
  return Starter::Start(obj, Tween::Kind::Scale, true, args);
}

void Stop(GameObject& obj) {
  for (Tween* t : obj.GetComponents<Tween>()) t->Stop();
}

void Stop(GameObject& obj, std::string_view kind) {
  for (Tween* t : obj.GetComponents<Tween>())
    if (t->kind() == kind) t->Stop();
}

std::vector<Tween*> Tweens(const GameObject& obj) {
  std::vector<Tween*> out;
  for (Tween* t : obj.GetComponents<Tween>())
    if (!t->stopped() && !t->destroyPending()) out.push_back(t);
  return out;
}

// ---------------------------------------------------------------- system

void TweenSystem::Add(Tween& tween) {
  tweens_.emplace_back(&tween);
}

void TweenSystem::AfterRoutines() {
  // Index loop: nothing below adds tweens, but a vector must never be walked by
  // iterator while it could grow.
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    Tween* t = tweens_[i].get();
    if (!t || t->stopped_ || t->destroyPending() || !t->isActiveAndEnabled()) continue;
    Engine* engine = t->gameObject().engine();
    if (!engine) continue;
    const Engine::TimeState& time = engine->time();
    if (time.frameCount == t->home_->bornFrame) continue;  // started this frame
    t->Advance(t->settings_.ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime);
  }
  std::erase_if(tweens_, [](const Ref<Tween>& r) { return !r || r->stopped_; });
}

void TweenSystem::ClockRestarted(const ClockRestart& by) {
  for (const Ref<Tween>& r : tweens_)
    if (Tween* t = r.get()) t->home_->bornFrame -= by.frames;
}

}  // namespace eng::tween

namespace eng {

void RegisterTweenTypes() {
  if (!ComponentTypes::Find(typeid(tween::Tween))) ComponentTypes::Register<tween::Tween>("Tween");
  data::RegisterEnum<TweenOnStart::Action>(
      "TweenAction", {"moveBy", "moveTo", "rotateBy", "rotateTo", "scaleBy", "scaleTo"});
  data::RegisterEnum<tween::LoopType>("LoopType", {"none", "loop", "pingPong"});
  data::Register<TweenOnStart>("TweenOnStart");
}

}  // namespace eng
