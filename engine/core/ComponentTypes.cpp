/*
 * Keeps one process-wide table of component types that can be searched by registered name or by
 * C++ type. Entries are added through Add and not removed, so the pointers that Find returns stay
 * good as long as the table exists.
 */
#include "engine/core/ComponentTypes.h"

#include <deque>

#include "engine/core/Log.h"

namespace eng {
namespace {

struct Registry {
  std::deque<ComponentType> types;  // stable addresses
  std::unordered_map<std::string, ComponentType*> byName;
  std::unordered_map<std::type_index, ComponentType*> byType;
  ReferenceRemapper remapper = nullptr;
};

// A function-local static is built on first use, so Add also works when another file's static
// initialiser calls it.
Registry& R() {
  static Registry r;
  return r;
}

}  // namespace

ComponentType& ComponentTypes::Add(ComponentType type) {
  auto& r = R();
  // Registering twice (two modules sharing a type) keeps the first entry.
  if (auto it = r.byType.find(type.type); it != r.byType.end()) return *it->second;
  if (r.byName.count(type.name)) {
    Log::Error("Component type name registered twice for different types: " + type.name);
  }
  r.types.push_back(std::move(type));
  ComponentType* t = &r.types.back();
  // emplace leaves an existing name alone: after the error above, the name still finds the first
  // type and the new one is found by type only.
  r.byName.emplace(t->name, t);
  r.byType.emplace(t->type, t);
  return *t;
}

const ComponentType* ComponentTypes::Find(std::string_view name) {
  auto& r = R();
  auto it = r.byName.find(std::string(name));
  return it == r.byName.end() ? nullptr : it->second;
}

const ComponentType* ComponentTypes::Find(std::type_index type) {
  auto& r = R();
  auto it = r.byType.find(type);
  return it == r.byType.end() ? nullptr : it->second;
}

void SetReferenceRemapper(ReferenceRemapper remapper) {
  R().remapper = remapper;
}
ReferenceRemapper GetReferenceRemapper() {
  return R().remapper;
}

}  // namespace eng
