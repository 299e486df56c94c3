#pragma once
// The registry of component types: name, factory and copy. eng::data builds on it to
// add fields and operations; Instantiate uses the copy to clone templates.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Component.h"

namespace eng {

struct ComponentType {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  // Null when the type cannot be copied; Instantiate then reports it.
  std::function<std::unique_ptr<Component>(const Component&)> clone;
};

class ComponentTypes {
 public:
  template <class T>
  static ComponentType& Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "register component types only");
    ComponentType t;
    t.name = std::move(name);
    t.type = typeid(T);
    if constexpr (std::is_default_constructible_v<T>)
      t.create = [] { return std::unique_ptr<Component>(new T()); };
    if constexpr (std::is_copy_constructible_v<T>)
      t.clone = [](const Component& c) {
        return std::unique_ptr<Component>(new T(static_cast<const T&>(c)));
      };
    return Add(std::move(t));
  }
  static ComponentType& Add(ComponentType type);
  static const ComponentType* Find(std::string_view name);
  static const ComponentType* Find(std::type_index type);
};

// Called by Instantiate after cloning a tree: rewrite references that pointed into the
// original subtree so that they point at the clones. Installed by eng::data.
using ReferenceRemapper = void (*)(Component& clone,
                                   const std::unordered_map<const Object*, Object*>& map);
void SetReferenceRemapper(ReferenceRemapper remapper);
ReferenceRemapper GetReferenceRemapper();

}  // namespace eng
