#include "game/replay/Bot.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/gameplay/GSF_GameController.h"
#include "game/replay/LevelSession.h"
#include "game/track/LevelGenerator.h"
#include "vehiclekit/CarController.h"

namespace game {
namespace {

constexpr int kSegmentFrames = 10;  // one choice per 0.2 s

struct Action {
  signed char throttle = 1;  // -1 brake / reverse, 0 coast, 1 gas
  signed char tilt = 0;      // -1 nose up (Q), 0 none, 1 nose down (E)
  bool operator==(const Action&) const = default;
};

struct Try {
  double score = -1e18;
  bool finished = false;
  int failSegment = 0;  // where it went wrong (a death, a stall, the failure)
  int driveFrame = -1;  // the frame the driving began (after the start button)
  std::vector<Action> taken;
  Replay replay;
  long long frames = 0;
};

float PitchDegrees(const eng::Transform& t) {
  const eng::Vec3 f = t.forward();
  return float(std::atan2(f.y, f.z) * 180.0 / 3.14159265358979);
}

// The slope (degrees, rising ahead positive) of the track below where the car will be in half
// a second, as a player judges the landing; none over a gap or water.
std::optional<float> LandingSlope(const eng::GameObject& car, const eng::Rigidbody& rb) {
  const eng::Vec3 p = car.transform().position() + rb.velocity() * 0.5f;
  eng::RaycastHit hit;
  if (!eng::Physics::Raycast(eng::Vec3(p.x, p.y + 2.0f, p.z), eng::Vec3(0, -1, 0), &hit, 40.0f,
                             eng::Physics::kDefaultRaycastLayers,
                             eng::QueryTriggerInteraction::Ignore))
    return std::nullopt;
  if (hit.rigidbody == &rb) return std::nullopt;
  return float(std::atan2(-hit.normal.z, hit.normal.y) * 180.0 / 3.14159265358979);
}

// What a player does unless the plan says otherwise: full gas, and in the air bring the nose
// to the slope it will land on (or along the flight over a gap) so the car lands on its wheels.
Action Policy(const eng::GameObject& car, bool judgeLanding) {
  Action a;
  const vkit::CarController* cc = car.GetComponent<vkit::CarController>();
  const eng::Rigidbody* rb = car.GetComponent<eng::Rigidbody>();
  if (!cc || !rb || cc->grounded) return a;
  const eng::Vec3 v = rb->velocity();
  float target = float(std::atan2(v.y, std::max(0.5f, v.z)) * 180.0 / 3.14159265358979);
  if (judgeLanding)
    if (const auto slope = LandingSlope(car, *rb)) target = *slope;
  target = std::clamp(target, -35.0f, 25.0f);
  const float pitch = PitchDegrees(car.transform());  // nose up positive
  const float err = pitch - target;
  if (err > 12)
    a.tilt = 1;
  else if (err < -12)
    a.tilt = -1;
  return a;
}

const char* TiltKey(int tilt) {
  return tilt < 0 ? "q" : tilt > 0 ? "e" : nullptr;
}

// The start button of the instruction panel, where a finger would press it.
bool StartButtonCentre(GSF_GameController& gc, eng::Vec2& at) {
  eng::GameObject* panel = gc.gameplay_UI.instructionPanel.get();
  if (!panel || !panel->activeInHierarchy()) return false;
  for (eng::Button* b : panel->GetComponentsInChildren<eng::Button>()) {
    if (!b->IsInteractable()) continue;
    const eng::UiLayout l = eng::ComputeUiLayout(b->gameObject());
    const eng::Vec2 c = l.ToCanvas(l.rect.center());
    at = l.canvas ? l.canvas->CanvasToScreen(c) : c;
    return true;
  }
  return false;
}

// What a run may use: a run without the brake coasts where the plan brakes; one without tilt
// never tilts, in the plan or after it.
struct Allowed {
  bool brake = true, tilt = true;
};

// Down on one frame and up on the next, as a finger would; again after ten frames if the
// press did nothing.
template <class Press>
void Tap(int frame, int& pressFrame, Press press) {
  if (pressFrame < 0) {
    press(true);
    pressFrame = frame;
  } else if (frame == pressFrame + 1) {
    press(false);
  } else if (frame > pressFrame + 10) {
    pressFrame = -1;
  }
}

// Until the car is driven: a tutorial message holding the clock is answered with Enter, else
// the start button is pressed. True once the run is under way.
bool GetUnderWay(GSF_GameController& gc, const eng::GameObject* car, eng::InputSystem& in,
                 int frame, int& pressFrame) {
  if (gc.IsDriving() && car && !gc.IsClockHeldByTutorial()) return true;
  eng::Vec2 at;
  if (frame >= 2 && gc.IsClockHeldByTutorial())
    Tap(frame, pressFrame, [&](bool down) { in.SetKey("return", down); });
  else if (frame >= 2 && StartButtonCentre(gc, at))
    Tap(frame, pressFrame, [&](bool down) { in.SetPointer(at.x, at.y, down); });
  return false;
}

Try Drive(eng::Engine& engine, LevelSession& session, const std::vector<Action>& plan,
          bool judgeLanding, int allowedDeaths, double maxSeconds, Allowed allowed = {}) {
  Try t;
  eng::InputSystem& in = engine.System<eng::InputSystem>();
  Action held{0, 0};
  int frame = 0, driveFrame = -1, pressFrame = -1;
  float bestZ = -1e9f;
  int bestZSegment = 0;
  const long maxFrames = long(maxSeconds / 0.02);
  while (!session.Done() && frame < maxFrames) {
    GSF_GameController* gc = session.controller();
    eng::GameObject* car = gc ? gc->ActivePlayer() : nullptr;
    if (gc && driveFrame < 0 && GetUnderWay(*gc, car, in, frame, pressFrame)) driveFrame = frame;
    if (driveFrame >= 0 && car && !session.Decided() &&
        (frame - driveFrame) % kSegmentFrames == 0) {
      const std::size_t seg = std::size_t((frame - driveFrame) / kSegmentFrames);
      Action a = seg < plan.size() ? plan[seg] : Policy(*car, judgeLanding);
      if (!allowed.brake && a.throttle < 0) a.throttle = 0;
      if (!allowed.tilt) a.tilt = 0;
      t.taken.push_back(a);
      if (a.throttle != held.throttle) in.SetAxis("Vertical", float(a.throttle));
      if (a.tilt != held.tilt) {
        if (const char* k = TiltKey(held.tilt)) in.SetKey(k, false);
        if (const char* k = TiltKey(a.tilt)) in.SetKey(k, true);
      }
      held = a;
    }
    engine.Frame();
    ++frame;
    if (!gc || driveFrame < 0) continue;
    const int seg = (frame - driveFrame) / kSegmentFrames;
    if (car && !session.Decided()) {
      const float z = car->transform().position().z;
      if (z > bestZ + 0.3f) {
        bestZ = z;
        bestZSegment = seg;
      }
    }
    if (!session.Decided() && gc->deathCount > allowedDeaths) {
      t.failSegment = seg;
      break;
    }
    // No headway for eight seconds: stuck, backwards or upside down.
    if (!session.Decided() && seg - bestZSegment > 40) {
      t.failSegment = bestZSegment;
      break;
    }
    if (session.Decided() && !t.failSegment) t.failSegment = seg;
  }
  t.frames = frame;
  t.driveFrame = driveFrame;
  if (session.Done()) {
    const RunOutcome o = session.Outcome();
    t.finished = o.finished;
    t.replay = session.TakeReplay();
  }
  if (!t.failSegment) t.failSegment = int(t.taken.size());
  if (t.finished) {
    const RunOutcome o = session.Outcome();
    t.score = 1e7 - o.time * 10 - o.deaths * 1000.0;
  } else {
    t.score = double(bestZ) + 0.001 * t.failSegment;
  }
  return t;
}

// Random choices for the segments [from, to), in short runs of one action. The draws are the
// level generator's own (no library distributions), so a search runs the same on every build.
void Mutate(std::vector<Action>& plan, int from, int to, LevelRandom& rng) {
  if (int(plan.size()) < to) plan.resize(std::size_t(to));
  for (int s = std::max(0, from); s < to;) {
    Action a;
    const int r = rng.Below(100);
    a.throttle = r < 60 ? 1 : r < 80 ? 0 : -1;
    const int q = rng.Below(100);
    a.tilt = q < 40 ? 0 : q < 70 ? -1 : 1;
    int n = 1 + rng.Below(5);
    // Now and then a long wait on the brake or coasting: pieces on their own clock (a gate, an
    // elevator) are met by waiting for them.
    if (rng.Below(100) < 12) {
      a.throttle = rng.Below(100) < 70 ? -1 : 0;
      a.tilt = 0;
      n = 6 + rng.Below(12);
    }
    for (; n > 0 && s < to; --n) plan[std::size_t(s++)] = a;
  }
}

// The choice held at each segment of a run recorded by Drive, read back from its inputs.
std::vector<Action> PlanOf(const Replay& run, int driveFrame) {
  std::vector<Action> plan;
  Action held{0, 0};
  bool q = false, e = false;
  for (std::size_t f = 0; f < run.frames.size(); ++f) {
    const eng::PendingInput& in = run.frames[f].input;
    for (const auto& [name, down] : in.keys) {
      if (name == "q") q = down;
      if (name == "e") e = down;
    }
    for (const auto& [name, value] : in.axes)
      if (name == "Vertical")
        held.throttle = static_cast<signed char>(value > 0.5f ? 1 : value < -0.5f ? -1 : 0);
    held.tilt = static_cast<signed char>(q ? -1 : e ? 1 : 0);
    if (int(f) >= driveFrame && (int(f) - driveFrame) % kSegmentFrames == 0) plan.push_back(held);
  }
  return plan;
}

}  // namespace

ToleranceRun RunTolerance(const BotWorld& world, const Replay& winning, int changes,
                          std::uint32_t seed) {
  ToleranceRun r;
  const int deaths = winning.outcome.deaths;
  const double maxSeconds = winning.outcome.time + 60;
  auto drive = [&](const std::vector<Action>& plan, Try& out) {
    const bool ok = world(
        [&](eng::Engine& engine, LevelSession& session) {
          out = Drive(engine, session, plan, true, deaths, maxSeconds);
        },
        r.error);
    r.frames += out.frames;
    return ok;
  };
  // Where the driving begins does not depend on the plan: a first run finds it.
  Try probe;
  if (!drive({}, probe)) return r;
  if (probe.driveFrame < 0) {
    r.error = "the run never reached the driving";
    return r;
  }
  const std::vector<Action> plan = PlanOf(winning, probe.driveFrame);
  Try same;
  if (!drive(plan, same)) return r;
  if (!same.finished || !(same.replay.outcome == winning.outcome)) {
    r.error = "its choices, driven again, end " + DescribeOutcome(same.replay.outcome) +
              ", not as stored";
    return r;
  }
  LevelRandom rng(seed);
  for (int k = 0; k < changes; ++k) {
    std::vector<Action> changed = plan;
    const int at = rng.Below(int(plan.size()));
    const int length = 1 + rng.Below(2);
    const bool tilt = rng.Below(2) == 1;
    const int shift = 1 + rng.Below(2);  // to one of the two other choices
    for (int s = at; s < std::min(at + length, int(plan.size())); ++s) {
      signed char& v = tilt ? changed[std::size_t(s)].tilt : changed[std::size_t(s)].throttle;
      v = static_cast<signed char>((v + 1 + shift) % 3 - 1);
    }
    Try t;
    if (!drive(changed, t)) return r;
    ++r.changes;
    r.finishes += t.finished;
  }
  r.ok = true;
  return r;
}

HeldKeysRun RunHeldKeys(const BotWorld& world, int tilt, double maxSeconds) {
  HeldKeysRun r;
  r.ok = world(
      [&](eng::Engine& engine, LevelSession& session) {
        // As a player holds them, and as the held-keys table drives them: the keys (whose
        // throttle rises at the axis's own pace, unlike the bot's direct axis) pressed together
        // three seconds in, after the start button if one shows; then held to the end.
        eng::InputSystem& in = engine.System<eng::InputSystem>();
        const long start = 2 + 150, last = start + long(maxSeconds / 0.02);
        int pressFrame = -1;
        eng::Vec2 at;
        long frame = 0;
        for (; frame < last && !session.Done(); ++frame) {
          if (frame < start) {
            GSF_GameController* gc = session.controller();
            if (gc && frame >= 2 && pressFrame < 0 && StartButtonCentre(*gc, at)) {
              in.SetPointer(at.x, at.y, true);
              pressFrame = int(frame);
            } else if (pressFrame >= 0 && frame == pressFrame + 1) {
              in.SetPointer(at.x, at.y, false);
            }
          } else if (frame == start) {
            in.SetKey("up", true);
            if (const char* k = TiltKey(tilt)) in.SetKey(k, true);
          }
          engine.Frame();
        }
        r.frames = frame;
        if (session.Done()) r.outcome = session.Outcome();
      },
      r.error);
  return r;
}

namespace {

// One search for a finishing run: the runs it plays, the best so far and what it may spend.
class BotSearch {
 public:
  BotSearch(const BotWorld& world, const BotOptions& options)
      : world_(world),
        options_(options),
        rng_(options.seed),
        findLimit_(options.findTries > 0 ? std::min(options.findTries, options.maxTries)
                                         : options.maxTries) {}

  BotResult Run() {
    if (options_.startFrom && !StartFromStored()) return result_;
    if (searched_ && !ChooseFlight()) return result_;
    if (!FindFinish()) return result_;
    if (best_.finished && options_.onFirstFinish && !options_.onFirstFinish()) {
      result_.error = "turned away at its first finish";
      return result_;
    }
    if (searched_ && !Polish()) return result_;
    if (!best_.finished) {
      result_.error = "no finishing run in " + std::to_string(result_.tries) +
                      " tries (best reached segment " + std::to_string(best_.failSegment) + ")";
      return result_;
    }
    result_.ok = true;
    CheckWithout();
    result_.replay = std::move(best_.replay);
    return result_;
  }

 private:
  // Plays `plan` once; false (the world's error kept) when the level could not be played.
  bool Play(const std::vector<Action>& plan, Try& out) {
    std::string error;
    const bool ok = world_(
        [&](eng::Engine& engine, LevelSession& session) {
          out = Drive(engine, session, plan, judgeLanding_, allowedDeaths_, options_.maxRunSeconds);
        },
        error);
    ++result_.tries;
    result_.framesSimulated += out.frames;
    if (!ok) result_.error = error;
    return ok;
  }

  // The stored run, driven again: when it still finishes, there is nothing to search.
  bool StartFromStored() {
    Try probe;
    if (!Play({}, probe)) return false;
    if (probe.driveFrame >= 0) {
      allowedDeaths_ = options_.startFrom->outcome.deaths;
      Try again;
      if (!Play(PlanOf(*options_.startFrom, probe.driveFrame), again)) return false;
      if (again.finished) {
        best_ = std::move(again);
        searched_ = false;
      }
    }
    if (searched_) allowedDeaths_ = 0;
    return true;
  }

  // Two ways of flying (along the flight, or judging the landing slope): keep the better.
  bool ChooseFlight() {
    if (!Play({}, best_)) return false;
    if (findLimit_ <= 1) return true;
    judgeLanding_ = true;
    Try other;
    if (!Play({}, other)) return false;
    if (other.score > best_.score)
      best_ = std::move(other);
    else
      judgeLanding_ = false;
    return true;
  }

  // Changes the plan around where the best run failed until one finishes.
  bool FindFinish() {
    std::vector<Action> plan(
        best_.taken.begin(),
        best_.taken.begin() +
            std::min<std::size_t>(best_.taken.size(), std::size_t(best_.failSegment)));
    int stuck = 0;
    while (!best_.finished && result_.tries < findLimit_) {
      // Look further back the longer a spot resists.
      const int back = 3 + stuck / 8;
      const int from = std::max(0, best_.failSegment - back);
      const int to = best_.failSegment + 2;
      std::vector<Action> trial(
          plan.begin(), plan.begin() + std::min<std::size_t>(plan.size(), std::size_t(from)));
      Mutate(trial, from, to, rng_);
      Try t;
      if (!Play(trial, t)) return false;
      if (t.score > best_.score + 1e-6) {
        best_ = std::move(t);
        plan.assign(best_.taken.begin(),
                    best_.taken.begin() +
                        std::min<std::size_t>(best_.taken.size(), std::size_t(best_.failSegment)));
        stuck = 0;
        if (options_.progress)
          options_.progress("try " + std::to_string(result_.tries) + ": reached segment " +
                            std::to_string(best_.failSegment) +
                            (best_.finished ? ", finished" : ""));
        continue;
      }
      // A spot that will not yield: take the respawn there and go on from the checkpoint.
      if (++stuck >= 150 && allowedDeaths_ < 3) {
        ++allowedDeaths_;
        stuck = 0;
        plan = best_.taken;
        if (!Play(plan, best_)) return false;
        plan.resize(std::min<std::size_t>(plan.size(), std::size_t(best_.failSegment)));
        if (options_.progress)
          options_.progress("accepting a lost life; " + std::to_string(allowedDeaths_) +
                            " allowed");
      }
    }
    return true;
  }

  // A finish found: some more tries anywhere along the run for a faster one, which sets the par.
  bool Polish() {
    for (int i = 0; best_.finished && i < options_.polishTries &&
                    (options_.findTries > 0 || result_.tries < options_.maxTries);
         ++i) {
      const int from = rng_.Below(std::max(1, int(best_.taken.size())));
      std::vector<Action> trial = best_.taken;
      Mutate(trial, from, std::min(int(trial.size()), from + 5), rng_);
      trial.resize(std::size_t(std::min(int(trial.size()), from + 5)));
      Try t;
      if (!Play(trial, t)) return false;
      if (t.finished && t.score > best_.score + 1e-6) best_ = std::move(t);
    }
    return true;
  }

  // Does the winning run need the brake, or tilt? The same run without each, played again.
  void CheckWithout() {
    for (int k = 0; options_.checkWithout && k < 2; ++k) {
      Allowed allowed;
      (k == 0 ? allowed.brake : allowed.tilt) = false;
      Try without;
      std::string error;
      const std::vector<Action> winning = best_.taken;
      if (!world_(
              [&](eng::Engine& engine, LevelSession& session) {
                without = Drive(engine, session, winning, judgeLanding_, allowedDeaths_,
                                options_.maxRunSeconds, allowed);
              },
              error))
        break;
      result_.framesSimulated += without.frames;
      (k == 0 ? result_.finishesWithoutBrake : result_.finishesWithoutTilt) = without.finished;
    }
  }

  const BotWorld& world_;
  const BotOptions& options_;
  LevelRandom rng_;
  const int findLimit_;
  BotResult result_;
  Try best_;
  int allowedDeaths_ = 0;
  bool judgeLanding_ = false;
  bool searched_ = true;  // false: the stored run finished as it was
};

}  // namespace

BotResult RunBotSearch(const BotWorld& world, const BotOptions& options) {
  return BotSearch(world, options).Run();
}

}  // namespace game
