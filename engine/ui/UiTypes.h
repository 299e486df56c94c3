#pragma once
// Registers the interface component types (Canvas, RectTransform, Image, Text, Button,
// Slider, InputField, Animator, EventTrigger) and their enums with eng::data.
// Call once at start-up; calling again is harmless.

namespace eng {
void RegisterUiTypes();
}
