#pragma once
// Scene bindings: a target object, a registered component type (or "GameObject") and
// an operation with at most one argument, written in scene files and called by widgets
// (button clicks, pointer down / up). Operations are registered with eng::data::Register
// (Reflect.h); "GameObject" / "SetActive" is built in.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Ref.h"

namespace eng {
class GameObject;
}

namespace eng::data {

using BindingArgument = std::variant<int, float, bool, std::string>;

struct Binding {
  Ref<GameObject> target;
  std::string component;  // registered type name, or "GameObject"
  std::string method;
  std::optional<BindingArgument> argument;

  // Finds the first component of that type on the target and calls the operation.
  // A missing target, type or operation, or an argument the operation cannot take,
  // logs a warning and does nothing.
  void Invoke() const;
};

using BindingList = std::vector<Binding>;

// Calls each binding in order. The list is copied first, so a handler may change or
// destroy the list's owner safely.
void InvokeAll(const BindingList& bindings);

}  // namespace eng::data
