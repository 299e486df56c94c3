#pragma once
// eng::InputSystem: the input model of the engine. Back ends (SDL, the headless script,
// tests) feed key, axis, pointer, touch and text events in; game code reads them through
// the static face eng::Input. This module owns no device; it never includes SDL.
//
// Timing: whatever is fed between two frames is applied at the start of the next frame
// (PollInput phase), so a key's Down / Up edge is visible for exactly that one frame.
// A press and a release fed before the same frame give both edges in that frame.
//
// Conventions:
//   - key names are case-insensitive ("escape", "space", "left", "a", "return");
//   - the pointer position is in screen pixels with the origin at the bottom left and
//     +y up, the same frame as widgets (with the default 1280x720 screen these are the
//     interface's reference pixels);
//   - mouse button 0 is the primary pointer (the first touch on a touch screen).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace eng {

// A keyboard-style axis: keys drive a value that moves toward -1, 0 or +1 at a set rate.
struct AxisSettings {
  std::vector<std::string> positiveKeys;
  std::vector<std::string> negativeKeys;
  float sensitivity = 3.0f;  // units per second toward a pressed key's target
  float gravity = 3.0f;      // units per second back to 0 with no key held
  bool snap = true;          // pressing the opposite direction jumps through 0 at once
};

// One change of a pointer, in the order it was fed. Pointer 0 is the primary one (the
// mouse, or the first finger); further fingers have ids from 1.
struct PointerSample {
  Vec2 position{0, 0};
  bool down = false;
  int id = 0;
};

// Everything fed since the last poll, as the next poll applies it (keys and buttons in
// feeding order, the last pointer position, pointer samples, touch count, text, axes).
struct PendingInput {
  std::vector<std::pair<std::string, bool>> keys;
  std::vector<std::pair<int, bool>> buttons;
  bool pointerMoved = false;
  Vec2 pointer{0, 0};
  std::vector<PointerSample> samples;
  int touchCount = -1;  // -1: unchanged
  std::string text;
  std::vector<std::pair<std::string, float>> axes;
  bool empty() const {
    return keys.empty() && buttons.empty() && !pointerMoved && samples.empty() && touchCount < 0 &&
           text.empty() && axes.empty();
  }
};

class InputSystem : public EngineSystem {
 public:
  // Runs before the interface reads the pointer in the same phase.
  static constexpr int kOrder = -100;

  InputSystem();
  int order() const override { return kOrder; }
  void PollInput() override;

  // ---- Feeding (back ends). Applied at the next PollInput.
  void SetKey(std::string_view name, bool down);
  // An analog value (gamepad stick, script). It stays until set again and adds to the
  // keyboard part of the axis; it is not smoothed.
  void SetAxis(std::string_view name, float value);
  // The primary pointer: position and button 0.
  void SetPointer(float x, float y, bool down);
  void SetPointerPosition(float x, float y);
  // A further finger (id 1 and up) for multi-touch widgets such as two pedals held at
  // once. It reaches the interface only; SetTouch(0, ...) is SetPointer.
  void SetTouch(int id, float x, float y, bool down);
  // Buttons other than the primary (1 right, 2 middle).
  void SetMouseButton(int button, bool down);
  void SetTouchCount(int count);
  // Typed text (UTF-8) for a focused input field.
  void FeedText(std::string_view utf8);
  // Drops every held key, button and fed axis value (focus lost, scene reset in tests).
  void ReleaseAll();

  // Sees (and may replace) what each poll is about to apply: replays record and feed input
  // here, so a run reads exactly what it read before. Empty function: none.
  void SetPollTap(std::function<void(PendingInput&)> tap) { tap_ = std::move(tap); }

  // ---- Axis set-up. "Horizontal" (left/right, a/d) and "Vertical" (up/down, w/s) exist.
  void DefineAxis(std::string name, AxisSettings settings);
  bool HasAxis(std::string_view name) const;

  // ---- Reading (game code; see Input below for the static face).
  // Smoothed: keys move the value at the axis's sensitivity / gravity in real time,
  // plus the fed analog value, clamped to -1..1. An unknown axis reads 0 and warns once.
  float GetAxis(std::string_view name) const;
  // Unsmoothed: -1, 0 or +1 from the keys, plus the fed value, clamped.
  float GetAxisRaw(std::string_view name) const;
  bool GetKey(std::string_view name) const;
  bool GetKeyDown(std::string_view name) const;
  bool GetKeyUp(std::string_view name) const;
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vec2 mousePosition() const { return pointer_; }
  int touchCount() const { return touchCount_; }
  // The device's back key (Escape on desktops, Back on phones).
  bool GetBackKeyDown() const { return GetKeyDown(kBackKey); }
  // The pointer changes applied this frame, in order (the interface routes these).
  const std::vector<PointerSample>& pointerSamples() const { return samplesNow_; }
  // Text typed since the last frame.
  const std::string& inputString() const { return textNow_; }

  static constexpr std::string_view kBackKey = "escape";
  static constexpr int kMouseButtons = 3;

 private:
  struct KeyState {
    bool held = false;
    bool down = false;  // edge this frame
    bool up = false;
  };
  struct Axis {
    AxisSettings settings;
    float value = 0;  // smoothed keyboard part
    float fed = 0;
  };
  struct KeyEvent {
    std::string name;
    bool down;
  };
  void StepAxis(Axis& axis, float dt);
  float KeysTarget(const Axis& axis) const;
  const Axis* FindAxis(std::string_view name) const;
  static std::string Lower(std::string_view s);

  std::unordered_map<std::string, KeyState> keys_;
  std::vector<KeyEvent> pendingKeys_;
  std::unordered_map<std::string, Axis> axes_;
  std::vector<std::pair<std::string, float>> pendingAxes_;
  mutable std::unordered_set<std::string> warnedAxes_;

  KeyState mouse_[kMouseButtons];
  std::vector<std::pair<int, bool>> pendingButtons_;
  std::vector<PointerSample> pendingSamples_, samplesNow_;
  std::unordered_set<int> touchesHeld_;  // further fingers down after the last poll
  Vec2 pointer_{0, 0};
  Vec2 pendingPointer_{0, 0};
  bool pointerMoved_ = false;
  int touchCount_ = 0, pendingTouchCount_ = -1;
  std::string pendingText_, textNow_;
  std::function<void(PendingInput&)> tap_;
};

// Static face over the current engine's InputSystem. Without an engine everything
// reads as released / zero.
class Input {
 public:
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);
  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vec2 mousePosition();
  static int touchCount();
  static bool GetBackKeyDown();
  // The current engine's system, created on first use; null without an engine.
  static InputSystem* system();
};

}  // namespace eng
