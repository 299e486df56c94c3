/*
 * Runs a widget's bindings in list order, lending the event's value to a binding that has no
 * argument of its own. The lookup by component and method name finds the argument kind the
 * operation was registered with, and the value must hold exactly that type, so a float never
 * reaches an int operation.
 */
#include "engine/ui/internal/EventBindings.h"

#include "engine/data/Reflect.h"

namespace eng::ui_internal {

namespace {
bool Takes(data::ArgKind kind, const data::BindingArgument& v) {
  switch (kind) {
    case data::ArgKind::Int:
      return std::holds_alternative<int>(v);
    case data::ArgKind::Float:
      return std::holds_alternative<float>(v);
    case data::ArgKind::Bool:
      return std::holds_alternative<bool>(v);
    case data::ArgKind::String:
      return std::holds_alternative<std::string>(v);
    case data::ArgKind::None:
      return false;
  }
  return false;
}
}  // namespace

void InvokeWithValue(const data::BindingList& bindings, const data::BindingArgument& value) {
  const data::BindingList copy = bindings;  // a handler may change the widget
  for (const data::Binding& b : copy) {
    if (!b.argument) {
      const data::TypeInfo* type = data::FindType(b.component);
      const data::OperationInfo* op = type ? type->FindOperation(b.method) : nullptr;
      if (op && Takes(op->arg, value)) {
        // The value goes into a copy made for this call, so the next event finds the argument
        // still empty and supplies its own value.
        data::Binding withValue = b;
        withValue.argument = value;
        withValue.Invoke();
        continue;
      }
    }
    b.Invoke();
  }
}

}  // namespace eng::ui_internal
