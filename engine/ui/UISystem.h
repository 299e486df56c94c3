#pragma once
// eng::UISystem: routes the pointer to widgets. Each frame (PollInput, after
// InputSystem) it reads the primary pointer changes that InputSystem applied and turns
// them into press / release / click / drag events, and passes typed text to the focused
// input field. Back ends and scripts feed InputSystem only; PointerDown / PointerUp here
// are a direct path for tests and tools and do not touch InputSystem, so a pointer
// event is never handled twice.
//
// The pointer goes to the topmost raycast target under it: overlay canvases by sort
// order (then hierarchy order), within a canvas children above their parent and later
// siblings above earlier ones. A graphic with raycastTarget false, or an inactive or
// disabled one, is passed through. From the graphic hit, the event goes to the nearest
// object at or above it that has an active, enabled pointer handler (so a button's label
// presses the button). Press and release over the same object is a click.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace eng {

class Canvas;
class InputField;
class InputSystem;

class UISystem : public EngineSystem {
 public:
  static constexpr int kOrder = -90;  // after InputSystem (-100)
  UISystem();
  int order() const override { return kOrder; }
  void PollInput() override;
  void SceneUnloading() override;

  // The screen in pixels; the renderer sets it when the window changes. 1280x720 until
  // then, so headless pointer positions are reference pixels.
  void SetScreenSize(Vec2 size) { screenSize_ = size; }
  Vec2 screenSize() const { return screenSize_; }

  // Direct pointer path in screen pixels (origin bottom left, +y up). Each pointer id (0
  // the primary, 1 and up further fingers) presses, drags and clicks on its own.
  void PointerDown(float x, float y, int id = 0);
  void PointerUp(float x, float y, int id = 0);
  void PointerMove(float x, float y, int id = 0);

  // The topmost raycast target under a screen point; null over nothing.
  GameObject* Raycast(Vec2 screen) const;
  // The object that a press at this point would go to; null when none.
  GameObject* HandlerAt(Vec2 screen) const;
  GameObject* pressedObject(int id = 0) const;

  // A click by object path, for the headless script: press, release and click on the
  // object's pointer handlers, wherever it is on screen. Returns an empty string when
  // it clicked, otherwise why not (inactive, no button or handler, not interactable).
  std::string Click(GameObject& obj);

  // Overlay canvases that are active and enabled, bottom first.
  std::vector<Canvas*> SortedCanvases() const;
  // Every active canvas in hierarchy order, kept between frames and found again only when
  // objects or components came or went.
  std::vector<Canvas*> ActiveCanvases() const;

  InputField* focusedField() const { return focused_.get(); }
  void SetFocus(InputField* field);

 private:
  static GameObject* HandlerFrom(GameObject* hit);
  void RouteText(const InputSystem& in);

  Engine* engine_;  // the engine current when the system was made (its owner)
  mutable std::vector<Canvas*> canvases_;  // active or not
  mutable std::uint64_t canvasesVersion_ = 0;

  Vec2 screenSize_{1280, 720};
  struct PointerState {
    Ref<GameObject> pressed;
    Vec2 last{0, 0};
    bool held = false;
  };
  std::unordered_map<int, PointerState> pointers_;
  Ref<InputField> focused_;
};

// Sends a pointer event to every active, enabled handler on `obj`, in component order.
enum class PointerEventKind { Down, Up, Click, Drag };
void SendPointerEvent(GameObject& obj, PointerEventKind kind, const PointerEventData& e);

}  // namespace eng
