#pragma once
// Resumable routines as C++20 coroutines.
//
//   eng::Routine Blink(float interval) {          // a member function taking values
//     while (true) { Toggle(); co_await eng::WaitForSeconds(interval); }
//   }
//   StartRoutine(Blink(0.5f));
//
// The engine resumes waiting routines after Update (see Engine.h). A wait of zero or
// less resumes on the next frame. Routines are member functions taking their arguments
// by value: a lambda coroutine that captures by reference would dangle.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>

namespace eng {

// Progress of a scene load (or any other engine job a routine can wait for).
struct AsyncOperation {
  float progress = 0;  // 0 to 0.9 while reading and building, 1 once activated
  bool isDone = false;
  bool allowSceneActivation = true;
  bool failed = false;  // the load was refused (the error is in the log)
};

enum class WaitKind : std::uint8_t {
  None,  // runnable
  NextFrame,
  ScaledUntil,  // until Time::time() reaches `until`
  RealUntil,    // until Time::unscaledTime() reaches `until`
  FixedUpdate,  // after the next physics step
  Operation,    // until op->isDone
  Routine,      // until another routine has finished
};

struct WaitState {
  WaitKind kind = WaitKind::None;
  std::int64_t frame = 0;  // the frame the wait began in; no resume before the next one
  double until = 0;
  std::shared_ptr<AsyncOperation> op;
  std::uint64_t routine = 0;
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    // Suspended until StartRoutine runs it, so the owner is known from the first step.
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = o.handle_;
      o.handle_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine over to the scheduler.
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_;
};

namespace detail {
// Fill in the wait of the suspending routine; they read the current engine's clock.
void BeginNextFrame(WaitState& w);
void BeginScaled(WaitState& w, double seconds);
void BeginReal(WaitState& w, double seconds);
void BeginFixed(WaitState& w);
void BeginOperation(WaitState& w, std::shared_ptr<AsyncOperation> op);
void BeginRoutine(WaitState& w, std::uint64_t routine);
void BeginScaledAt(WaitState& w, double absoluteTime);

template <class Begin>
struct Awaiter {
  Begin begin;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { begin(h.promise().wait); }
  void await_resume() const noexcept {}
};
template <class Begin>
Awaiter(Begin) -> Awaiter<Begin>;
}  // namespace detail

inline auto NextFrame() {
  return detail::Awaiter{[](WaitState& w) { detail::BeginNextFrame(w); }};
}
inline auto WaitForSeconds(double seconds) {
  return detail::Awaiter{[seconds](WaitState& w) { detail::BeginScaled(w, seconds); }};
}
inline auto WaitForSecondsRealtime(double seconds) {
  return detail::Awaiter{[seconds](WaitState& w) { detail::BeginReal(w, seconds); }};
}
inline auto WaitForFixedUpdate() {
  return detail::Awaiter{[](WaitState& w) { detail::BeginFixed(w); }};
}
inline auto WaitFor(std::shared_ptr<AsyncOperation> op) {
  return detail::Awaiter{[op](WaitState& w) { detail::BeginOperation(w, op); }};
}
// Waits until a routine started with StartRoutine has finished or was stopped.
inline auto WaitForRoutine(std::uint64_t routineId) {
  return detail::Awaiter{[routineId](WaitState& w) { detail::BeginRoutine(w, routineId); }};
}
// Waits until scaled time reaches an absolute time (schedules that must not drift).
inline auto WaitUntilTime(double time) {
  return detail::Awaiter{[time](WaitState& w) { detail::BeginScaledAt(w, time); }};
}

}  // namespace eng
