#pragma once
// Calling a widget event's scene bindings with the event's value: a binding written
// without an argument, whose operation takes the kind of value the event carries (a
// slider's float, an input field's string), receives that value. Others run as written.

#include "engine/data/Binding.h"

namespace eng::ui_internal {

void InvokeWithValue(const data::BindingList& bindings, const data::BindingArgument& value);

}  // namespace eng::ui_internal
