// The engine's scheduler: routines, invokes and the awaitables that park routines.

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/internal/EngineSlots.h"

namespace eng {

// ---------------------------------------------------------------- routines

RoutineId Engine::StartRoutine(Behaviour& owner, Routine routine) {
  // Takes the coroutine handle over from the Routine; an empty one gives id 0, which no routine
  // ever has because ids count from 1. The body then runs up to its first wait before this
  // returns, so the id may already belong to a finished routine.
  Routine::Handle h = routine.Release();
  if (!h) return 0;
  auto slot = std::make_unique<RoutineSlot>();
  slot->id = nextRoutineId_++;
  slot->owner = &owner;
  slot->handle = h;
  RoutineSlot* raw = slot.get();
  routines_.push_back(std::move(slot));
  routineById_[raw->id] = raw;
  const RoutineId id = raw->id;
  ResumeOne(*raw);
  return id;
}

void Engine::ResumeOne(RoutineSlot& slot) {
  // Clears the previous wait first, so a routine that suspends without setting a new one is left
  // at None and resumes at the next non-fixed pass.
  slot.handle.promise().wait = WaitState{};
  // While this is set, ResumeRoutines neither re-enters the coroutine nor destroys its frame.
  slot.running = true;
  slot.handle.resume();
  slot.running = false;
  if (slot.handle.done()) {
    slot.done = true;
    if (auto err = slot.handle.promise().error) {
      std::string what = "unknown exception";
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& e) {
        what = e.what();
      } catch (...) {
      }
      Log::Error("A routine of '" + slot.owner->gameObject().path() +
                 "' ended with an error: " + what);
    }
  }
}

// Only marks the slot, so a routine can stop itself while it executes; the sweep in ResumeRoutines
// frees the frame later. Unknown ids are ignored.
void Engine::StopRoutine(RoutineId id) {
  auto it = routineById_.find(id);
  if (it != routineById_.end()) it->second->stopped = true;
}

void Engine::StopAllRoutines(const Behaviour& owner) {
  for (auto& r : routines_)
    if (r->owner == &owner) r->stopped = true;
}

// An id that is 0 or already swept counts as not running, which releases whoever waits on it.
bool Engine::IsRoutineRunning(RoutineId id) const {
  auto it = routineById_.find(id);
  return it != routineById_.end() && !it->second->stopped && !it->second->done;
}

std::size_t Engine::routineCount() const {
  std::size_t n = 0;
  for (auto& r : routines_) n += !r->stopped && !r->done;
  return n;
}

void Engine::ResumeRoutines(bool fixedPhase) {
  const std::int64_t frame = time_.frameCount;
  // The count is taken up front: routines started during this pass have already run their first
  // stretch and wait for the next pass. Slots are held by pointer, so r survives growth of the
  // vector.
  for (std::size_t i = 0, n = routines_.size(); i < n; ++i) {
    RoutineSlot& r = *routines_[i];
    if (r.stopped || r.done || r.running) continue;
    const WaitState& w = r.handle.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case WaitKind::None:
        ready = !fixedPhase;
        break;
      case WaitKind::NextFrame:
        ready = !fixedPhase && frame > w.frame;
        break;
      // A wait of 0.05 s begun at time 1.00 ends at 1.05; with frames of 0.02 s it resumes at
      // 1.06.
      case WaitKind::ScaledUntil:
        ready = !fixedPhase && frame > w.frame && time_.time + kTimeEpsilon >= w.until;
        break;
      case WaitKind::RealUntil:
        ready = !fixedPhase && frame > w.frame && time_.unscaledTime + kTimeEpsilon >= w.until;
        break;
      // Here w.frame holds a fixed step count, not a frame number: parked at step 7, it needs step
      // 8 or later.
      case WaitKind::FixedUpdate:
        ready = fixedPhase && time_.fixedStepCount > w.frame;
        break;
      case WaitKind::Operation:
        ready = !fixedPhase && (!w.op || w.op->isDone);
        break;
      // Stopped and failed routines release their waiters too.
      case WaitKind::Routine:
        ready = !fixedPhase && !IsRoutineRunning(w.routine);
        break;
    }
    if (ready) ResumeOne(r);
  }
  // Erasing waits until the loop is over, so its indexes stay valid. Destroying the handle also
  // destroys the coroutine's live locals.
  std::erase_if(routines_, [&](std::unique_ptr<RoutineSlot>& r) {
    if (r->running || !(r->stopped || r->done)) return false;
    if (r->handle) r->handle.destroy();
    routineById_.erase(r->id);
    return true;
  });
}

void Engine::AddInvoke(Behaviour& owner, std::function<void()> f, double delay, double rate,
                       bool repeat) {
  auto slot = std::make_unique<InvokeSlot>();
  slot->owner = &owner;
  slot->f = std::move(f);
  slot->next = time_.time + std::max(0.0, delay);
  slot->rate = rate;
  slot->repeat = repeat;
  invokes_.push_back(std::move(slot));
}

// Marks only, so a callback may cancel its own invokes while RunInvokes is walking the list.
void Engine::CancelInvokes(const Behaviour& owner) {
  for (auto& s : invokes_)
    if (s->owner == &owner) s->cancelled = true;
}

bool Engine::HasInvokes(const Behaviour& owner) const {
  for (auto& s : invokes_)
    if (s->owner == &owner && !s->cancelled) return true;
  return false;
}

void Engine::RunInvokes() {
  for (std::size_t i = 0, n = invokes_.size(); i < n; ++i) {
    InvokeSlot& s = *invokes_[i];
    if (s.cancelled || time_.time + kTimeEpsilon < s.next) continue;
    // The next time builds on the scheduled one, so lateness does not add up: due at 1.00 with
    // rate 0.5 but run at 1.01, it is next due at 1.50. After a long frame, missed calls catch up
    // one per pass.
    if (s.repeat)
      s.next += s.rate > 0 ? s.rate : 0;  // rate 0: every frame
    else
      s.cancelled = true;
    auto f = s.f;  // the call may add invokes and move the slots
    f();
  }
  std::erase_if(invokes_, [](auto& s) { return s->cancelled; });
}

void Engine::RestartClock() {
  const ClockRestart by{time_.time, time_.unscaledTime, time_.realtime, time_.frameCount,
                        time_.fixedStepCount};
  for (auto& r : routines_) {
    if (!r->handle || r->done) continue;
    WaitState& w = r->handle.promise().wait;
    w.frame -= w.kind == WaitKind::FixedUpdate ? by.fixedSteps : by.frames;
    if (w.kind == WaitKind::ScaledUntil) w.until -= by.time;
    if (w.kind == WaitKind::RealUntil) w.until -= by.unscaledTime;
  }
  for (auto& s : invokes_) s->next -= by.time;
  clockBase_ = lastReading_;
  lastFrameStart_ = 0;
  const float step = time_.fixedDeltaTime;
  time_ = TimeState{};
  time_.fixedDeltaTime = step;
  ForEachSystem([&](EngineSystem* s) { s->ClockRestarted(by); });
}

// ---------------------------------------------------------------- awaitables

namespace detail {

void BeginNextFrame(WaitState& w) {
  w.kind = WaitKind::NextFrame;
  w.frame = Engine::Current().time().frameCount;
}

void BeginUntil(WaitState& w, WaitKind kind, double until) {
  w.kind = kind;
  w.frame = Engine::Current().time().frameCount;
  w.until = until;
}

// Zero or negative seconds still wait one frame.
void BeginScaled(WaitState& w, double seconds) {
  if (seconds <= 0) return BeginNextFrame(w);
  BeginUntil(w, WaitKind::ScaledUntil, Engine::Current().time().time + seconds);
}

// A time already past resumes on the next frame, not in this one.
void BeginScaledAt(WaitState& w, double absoluteTime) {
  BeginUntil(w, WaitKind::ScaledUntil, absoluteTime);
}

void BeginReal(WaitState& w, double seconds) {
  if (seconds <= 0) return BeginNextFrame(w);
  BeginUntil(w, WaitKind::RealUntil, Engine::Current().time().unscaledTime + seconds);
}

void BeginFixed(WaitState& w) {
  w.kind = WaitKind::FixedUpdate;
  w.frame = Engine::Current().time().fixedStepCount;
}

void BeginOperation(WaitState& w, std::shared_ptr<AsyncOperation> op) {
  w.kind = WaitKind::Operation;
  w.frame = Engine::Current().time().frameCount;
  w.op = std::move(op);
}

void BeginRoutine(WaitState& w, std::uint64_t routine) {
  w.kind = WaitKind::Routine;
  w.frame = Engine::Current().time().frameCount;
  w.routine = routine;
}

}  // namespace detail

}  // namespace eng
