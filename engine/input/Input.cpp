#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {

namespace {

// Stops at the target instead of overshooting: from 0.9 toward 1 with step 0.3 the result is 1,
// not 1.2.
float MoveToward(float value, float target, float step) {
  if (value < target) return std::min(value + step, target);
  return std::max(value - step, target);
}

// A repeated down while already held makes no new edge. A press and release in the same poll leave
// both edges set and `held` false, so a quick tap still shows.
void ApplyEdge(bool& held, bool& downEdge, bool& upEdge, bool down) {
  if (down && !held) {
    held = true;
    downEdge = true;
  } else if (!down && held) {
    held = false;
    upEdge = true;
  }
}

}  // namespace

InputSystem::InputSystem() {
  DefineAxis("Horizontal", {{"right", "d"}, {"left", "a"}});
  DefineAxis("Vertical", {{"up", "w"}, {"down", "s"}});
}

std::string InputSystem::Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void InputSystem::SetKey(std::string_view name, bool down) {
  pendingKeys_.push_back({Lower(name), down});
}

void InputSystem::SetAxis(std::string_view name, float value) {
  pendingAxes_.emplace_back(std::string(name), std::clamp(value, -1.0f, 1.0f));
}

// Keeps position, sample list and button 0 in step, so the main pointer reads the same through any
// of them.
void InputSystem::SetPointer(float x, float y, bool down) {
  SetPointerPosition(x, y);
  pendingSamples_.push_back({Vec2(x, y), down});
  pendingButtons_.emplace_back(0, down);
}

void InputSystem::SetTouch(int id, float x, float y, bool down) {
  // Ids of 0 or less stand for the main pointer. Positive ids only add samples and leave the mouse
  // position and button 0 alone.
  if (id <= 0) {
    SetPointer(x, y, down);
    return;
  }
  pendingSamples_.push_back({Vec2(x, y), down, id});
}

void InputSystem::SetPointerPosition(float x, float y) {
  pendingPointer_ = Vec2(x, y);
  pointerMoved_ = true;
}

void InputSystem::SetMouseButton(int button, bool down) {
  if (button < 0 || button >= kMouseButtons) return;
  // The left button goes through SetPointer so that the click also yields a sample, placed at the
  // newest position even if it has not been polled yet.
  if (button == 0) {
    SetPointer(pointerMoved_ ? pendingPointer_.x : pointer_.x,
               pointerMoved_ ? pendingPointer_.y : pointer_.y, down);
    return;
  }
  pendingButtons_.emplace_back(button, down);
}

void InputSystem::SetTouchCount(int count) {
  // Negative counts must not get through, because -1 marks "nothing reported" in PollInput.
  pendingTouchCount_ = std::max(0, count);
}

void InputSystem::FeedText(std::string_view utf8) {
  pendingText_.append(utf8);
}

// Queues releases rather than clearing state, so the next PollInput raises normal up edges. Fed
// axis values go to 0 then, while the key-driven part falls back at the axis's gravity.
void InputSystem::ReleaseAll() {
  for (auto& [name, k] : keys_)
    if (k.held) pendingKeys_.push_back({name, false});
  for (int b = 0; b < kMouseButtons; ++b)
    if (mouse_[b].held) {
      if (b == 0) pendingSamples_.push_back({pointerMoved_ ? pendingPointer_ : pointer_, false});
      pendingButtons_.emplace_back(b, false);
    }
  for (int id : touchesHeld_) pendingSamples_.push_back({Vec2(0, 0), false, id});
  for (auto& [name, a] : axes_) pendingAxes_.emplace_back(name, 0.0f);
  pendingTouchCount_ = 0;
}

void InputSystem::DefineAxis(std::string name, AxisSettings settings) {
  for (auto& k : settings.positiveKeys) k = Lower(k);
  for (auto& k : settings.negativeKeys) k = Lower(k);
  // Redefining an existing axis swaps only its settings; its current value and fed input carry on.
  // Key names were lowered above because KeysTarget looks them up as they stand.
  Axis& axis = axes_[std::move(name)];
  axis.settings = std::move(settings);
}

bool InputSystem::HasAxis(std::string_view name) const {
  return FindAxis(name) != nullptr;
}

const InputSystem::Axis* InputSystem::FindAxis(std::string_view name) const {
  auto it = axes_.find(std::string(name));
  if (it != axes_.end()) return &it->second;
  // insert reports true only for a new name, so each missing axis is logged once and not on every
  // read.
  if (warnedAxes_.insert(std::string(name)).second)
    Log::Warning("Input: no axis named \"" + std::string(name) +
                 "\"; define it with InputSystem::DefineAxis. It reads 0.");
  return nullptr;
}

void InputSystem::PollInput() {
  if (tap_) {
    PendingInput in;
    for (auto& e : pendingKeys_) in.keys.emplace_back(std::move(e.name), e.down);
    in.buttons = std::move(pendingButtons_);
    in.pointerMoved = pointerMoved_;
    in.pointer = pendingPointer_;
    in.samples = std::move(pendingSamples_);
    in.touchCount = pendingTouchCount_;
    in.text = std::move(pendingText_);
    in.axes = std::move(pendingAxes_);
    tap_(in);
    pendingKeys_.clear();
    for (auto& [name, down] : in.keys) pendingKeys_.push_back({Lower(name), down});
    pendingButtons_.clear();
    for (auto& [b, down] : in.buttons)
      if (b >= 0 && b < kMouseButtons) pendingButtons_.emplace_back(b, down);
    pointerMoved_ = in.pointerMoved;
    pendingPointer_ = in.pointer;
    pendingSamples_ = std::move(in.samples);
    pendingTouchCount_ = in.touchCount;
    pendingText_ = std::move(in.text);
    pendingAxes_.clear();
    for (auto& [name, v] : in.axes)
      pendingAxes_.emplace_back(std::move(name), std::clamp(v, -1.0f, 1.0f));
  }
  for (auto& [name, k] : keys_) k.down = k.up = false;
  for (auto& m : mouse_) m.down = m.up = false;

  for (auto& e : pendingKeys_) {
    KeyState& k = keys_[e.name];
    ApplyEdge(k.held, k.down, k.up, e.down);
  }
  pendingKeys_.clear();

  for (auto& [b, down] : pendingButtons_)
    ApplyEdge(mouse_[b].held, mouse_[b].down, mouse_[b].up, down);
  pendingButtons_.clear();

  if (pointerMoved_) pointer_ = pendingPointer_;
  pointerMoved_ = false;
  samplesNow_.swap(pendingSamples_);
  pendingSamples_.clear();
  for (const PointerSample& s : samplesNow_) {
    if (s.id == 0) continue;
    if (s.down)
      touchesHeld_.insert(s.id);
    else
      touchesHeld_.erase(s.id);
  }

  if (pendingTouchCount_ >= 0) touchCount_ = pendingTouchCount_;
  pendingTouchCount_ = -1;
  textNow_.swap(pendingText_);
  pendingText_.clear();

  for (auto& [name, value] : pendingAxes_) {
    auto it = axes_.find(name);
    if (it == axes_.end()) {
      // A fed axis nobody defined: make it a plain analog axis so it can be read back.
      it = axes_.emplace(name, Axis{}).first;
    }
    it->second.fed = value;
  }
  pendingAxes_.clear();

  // Input works while the game is frozen, so axes move on real time.
  const float dt = Time::unscaledDeltaTime();
  for (auto& [name, axis] : axes_) StepAxis(axis, dt);
}

// Opposite keys cancel: left and right together give 1 - 1 = 0. Several keys on one side still
// count as 1.
float InputSystem::KeysTarget(const Axis& axis) const {
  auto held = [&](const std::vector<std::string>& names) {
    for (auto& n : names) {
      auto it = keys_.find(n);
      if (it != keys_.end() && it->second.held) return true;
    }
    return false;
  };
  return (held(axis.settings.positiveKeys) ? 1.0f : 0.0f) -
         (held(axis.settings.negativeKeys) ? 1.0f : 0.0f);
}

void InputSystem::StepAxis(Axis& axis, float dt) {
  const float target = KeysTarget(axis);
  if (target != 0) {
    // A negative product means the value lies on the other side of 0. With snap, -0.6 heading for
    // 1 restarts at 0 instead of first climbing back.
    if (axis.settings.snap && axis.value * target < 0) axis.value = 0;
    axis.value = MoveToward(axis.value, target, axis.settings.sensitivity * dt);
  } else {
    axis.value = MoveToward(axis.value, 0, axis.settings.gravity * dt);
  }
}

float InputSystem::GetAxis(std::string_view name) const {
  const Axis* a = FindAxis(name);
  // Keys and fed input add up before clamping: 1 from keys with -0.4 from a stick gives 0.6, and 1
  // with 0.5 gives 1.
  return a ? std::clamp(a->value + a->fed, -1.0f, 1.0f) : 0.0f;
}

// Takes the key direction directly, skipping the gradual movement of StepAxis.
float InputSystem::GetAxisRaw(std::string_view name) const {
  const Axis* a = FindAxis(name);
  return a ? std::clamp(KeysTarget(*a) + a->fed, -1.0f, 1.0f) : 0.0f;
}

bool InputSystem::GetKey(std::string_view name) const {
  // find, unlike operator[], adds no entry, so asking about a key never pressed simply gives
  // false.
  auto it = keys_.find(Lower(name));
  return it != keys_.end() && it->second.held;
}
bool InputSystem::GetKeyDown(std::string_view name) const {
  auto it = keys_.find(Lower(name));
  return it != keys_.end() && it->second.down;
}
bool InputSystem::GetKeyUp(std::string_view name) const {
  auto it = keys_.find(Lower(name));
  return it != keys_.end() && it->second.up;
}
bool InputSystem::GetMouseButton(int b) const {
  // The range test comes first and guards the array access.
  return b >= 0 && b < kMouseButtons && mouse_[b].held;
}
bool InputSystem::GetMouseButtonDown(int b) const {
  return b >= 0 && b < kMouseButtons && mouse_[b].down;
}
bool InputSystem::GetMouseButtonUp(int b) const {
  return b >= 0 && b < kMouseButtons && mouse_[b].up;
}

// ---- static face

InputSystem* Input::system() {
  // Looked up on each call, so no pointer is kept that could outlast its engine.
  Engine* e = Engine::CurrentOrNull();
  return e ? &e->System<InputSystem>() : nullptr;
}

float Input::GetAxis(std::string_view n) {
  auto* s = system();
  return s ? s->GetAxis(n) : 0.0f;
}
float Input::GetAxisRaw(std::string_view n) {
  auto* s = system();
  return s ? s->GetAxisRaw(n) : 0.0f;
}
bool Input::GetKey(std::string_view n) {
  auto* s = system();
  return s && s->GetKey(n);
}
bool Input::GetKeyDown(std::string_view n) {
  auto* s = system();
  return s && s->GetKeyDown(n);
}
bool Input::GetKeyUp(std::string_view n) {
  auto* s = system();
  return s && s->GetKeyUp(n);
}
bool Input::GetMouseButton(int b) {
  auto* s = system();
  return s && s->GetMouseButton(b);
}
bool Input::GetMouseButtonDown(int b) {
  auto* s = system();
  return s && s->GetMouseButtonDown(b);
}
bool Input::GetMouseButtonUp(int b) {
  auto* s = system();
  return s && s->GetMouseButtonUp(b);
}
// Without an engine this gives (0, 0), which is also a possible real position.
Vec2 Input::mousePosition() {
  auto* s = system();
  return s ? s->mousePosition() : Vec2(0, 0);
}
int Input::touchCount() {
  auto* s = system();
  return s ? s->touchCount() : 0;
}
bool Input::GetBackKeyDown() {
  auto* s = system();
  return s && s->GetBackKeyDown();
}

}  // namespace eng
