/*
 * Registers the interface's enums and components with the data layer by name, along with the
 * operations that bindings can call on them. RegisterUiTypes makes all these registrations in one
 * pass.
 */
#include "engine/ui/UiTypes.h"

#include "engine/data/Reflect.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"

namespace eng {

void RegisterUiTypes() {
  using data::RegisterEnum;
  // Only names are passed, so each is tied to its enumerator by position. The SliderDirection
  // list, for one, follows the order in Slider.h; reordering either side alone would attach names
  // to the wrong values.
  RegisterEnum<RenderMode>("RenderMode", {"ScreenSpaceOverlay", "WorldSpace"});
  RegisterEnum<ScreenMatchMode>("ScreenMatchMode", {"Expand", "Shrink", "MatchWidthOrHeight"});
  RegisterEnum<ImageType>("ImageType", {"Simple", "Filled"});
  RegisterEnum<FillMethod>("FillMethod", {"Horizontal", "Vertical", "Radial360"});
  RegisterEnum<TextAnchor>("TextAnchor",
                           {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                            "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"});
  RegisterEnum<SliderDirection>("SliderDirection",
                                {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"});
  RegisterEnum<AnimProperty>("AnimProperty", {"Position", "Scale", "Rotation", "Color"});
  RegisterEnum<AnimatorUpdateMode>("AnimatorUpdateMode", {"Normal", "UnscaledTime"});

  data::Register<Canvas>("Canvas");
  data::Register<RectTransform>("RectTransform");
  data::Register<Image>("Image").Operation("SetFillAmount", &Image::SetFillAmount);
  data::Register<Gradient>("Gradient");
  data::Register<Text>("Text");
  // Goes through the same interactable check as a pointer click.
  data::Register<Button>("Button").Operation("Press", &Button::Press);
  // SetValue constrains and notifies, so one slider's onValueChanged can drive another. Two
  // sliders with equal settings bound to each other come to rest, as an unchanged value isn't
  // announced again.
  data::Register<Slider>("Slider").Operation("SetValue", &Slider::SetValue);
  // The registered name can differ from the method's: "SetText" runs SetTextBinding.
  data::Register<InputField>("InputField")
      .Operation("SetText", &InputField::SetTextBinding)
      .Operation("ActivateInputField", &InputField::ActivateInputField)
      .Operation("DeactivateInputField", &InputField::DeactivateInputField);
  data::Register<Animator>("Animator")
      .Operation("Play", &Animator::PlayBinding)
      .Operation("SetTrigger", &Animator::SetTriggerBinding);
  data::Register<EventTrigger>("EventTrigger");
  data::Register<KeyboardNavigation>("KeyboardNavigation");
  data::Register<FocusBack>("FocusBack");
}

}  // namespace eng
