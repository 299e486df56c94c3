#pragma once
// eng::Slider: a value between minValue and maxValue (whole numbers if asked), shown by
// a fill and a handle whose anchors it sets, and dragged by the pointer along its area
// (the handle's parent, else the fill's parent, else the slider itself).

#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace eng {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  // Scene bindings and listeners; a binding without an argument to an operation taking a
  // float gets the new value.
  data::BindingList onValueChanged;

  void Reflect(data::Visitor& v);
  void Awake() override;
  void OnEnable() override { UpdateVisuals(); }

  // Always within the range (a changed range takes effect on the next read).
  float value() const { return Constrain(value_); }
  // Clamps (and rounds for whole numbers); notifies only when the value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n);

  ListenerId AddListener(std::function<void(float)> f) { return listeners_.Add(std::move(f)); }
  void RemoveAllListeners() { listeners_.Clear(); }

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerDrag(const PointerEventData& e) override;

  // Re-applies the value to the fill and handle anchors.
  void UpdateVisuals();

 private:
  float Constrain(float v) const;
  void SetFromPointer(Vec2 screen);

  float value_ = 0;
  ListenerList<float> listeners_;
};

}  // namespace eng
