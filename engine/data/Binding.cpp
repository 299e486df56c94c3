#include "engine/data/Binding.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Reflect.h"

namespace eng::data {
namespace {

void Warn(const Binding& b, const std::string& why) {
  Log::Warning("Binding " + b.component + "." + b.method + " not called: " + why);
}

// The argument in the kind the operation takes; int widens to float.
bool Convert(const std::optional<BindingArgument>& in, ArgKind kind,
             std::optional<BindingArgument>& out) {
  if (!in) {
    out.reset();
    return true;
  }
  if (kind == ArgKind::None) return false;
  const BindingArgument& a = *in;
  switch (kind) {
    case ArgKind::Int:
      if (!std::holds_alternative<int>(a)) return false;
      break;
    case ArgKind::Float:
      if (auto* i = std::get_if<int>(&a)) {
        out = float(*i);
        return true;
      }
      if (!std::holds_alternative<float>(a)) return false;
      break;
    case ArgKind::Bool:
      if (!std::holds_alternative<bool>(a)) return false;
      break;
    case ArgKind::String:
      if (!std::holds_alternative<std::string>(a)) return false;
      break;
    case ArgKind::None:
      break;
  }
  out = a;
  return true;
}

}  // namespace

void Binding::Invoke() const {
  GameObject* go = target.get();
  if (!go) {
    Warn(*this, "its target is missing or destroyed");
    return;
  }
  if (component == "GameObject") {
    if (method != "SetActive") {
      Warn(*this, "GameObject has no bindable operation \"" + method + "\"");
      return;
    }
    // Unlike registered operations, SetActive has no default: a missing argument or an int 1 is
    // refused.
    const bool* b = argument ? std::get_if<bool>(&*argument) : nullptr;
    if (!b) {
      Warn(*this, "GameObject.SetActive takes a bool");
      return;
    }
    go->SetActive(*b);
    return;
  }
  const TypeInfo* type = FindType(component);
  if (!type) {
    Warn(*this, "unknown component type");
    return;
  }
  const OperationInfo* op = type->FindOperation(method);
  if (!op) {
    Warn(*this, component + " has no bindable operation \"" + method + "\"");
    return;
  }
  if (op->arg == ArgKind::None && argument) {
    Warn(*this, "the operation takes no argument");
    return;
  }
  std::optional<BindingArgument> arg;
  if (!Convert(argument, op->arg, arg)) {
    Warn(*this, std::string("the operation takes ") + ArgKindName(op->arg));
    return;
  }
  for (auto& c : go->components()) {
    // A type derived from the named one matches too, so with several candidates the order of the
    // components decides.
    if (type->isInstance(*c)) {
      op->call(*c, arg ? &*arg : nullptr);
      // Leaves at once, because the call may have changed the component list being walked.
      return;
    }
  }
  Warn(*this, "'" + go->path() + "' has no " + component);
}

void InvokeAll(const BindingList& bindings) {
  BindingList copy = bindings;
  for (const Binding& b : copy) b.Invoke();
}

}  // namespace eng::data
