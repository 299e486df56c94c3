#include "engine/data/Reflect.h"

#include <deque>
#include <unordered_map>

#include "engine/core/Component.h"

namespace eng::data {
namespace {

struct Registry {
  // Both maps below and each Registration point at these entries; a vector would move them as it
  // grew.
  std::deque<TypeInfo> types;  // stable addresses
  std::unordered_map<std::string, TypeInfo*> byName;
  std::unordered_map<std::type_index, TypeInfo*> byType;
  std::unordered_map<std::type_index, EnumInfo> enums;
  std::unordered_map<std::string, NameList> nameLists;
};

Registry& R() {
  static Registry r;
  return r;
}

}  // namespace

const std::string* EnumInfo::NameOf(std::int64_t value) const {
  // When two names share a value, the first listed is returned, though ValueOf accepts either.
  for (auto& [n, v] : values)
    if (v == value) return &n;
  return nullptr;
}

std::optional<std::int64_t> EnumInfo::ValueOf(std::string_view name) const {
  for (auto& [n, v] : values)
    if (n == name) return v;
  return std::nullopt;
}

void AddEnum(std::type_index type, EnumInfo info) {
  R().enums[type] = std::move(info);
}

void SetNameList(std::string kind, NameList known) {
  // An empty function removes the list, after which any name of that kind loads again.
  if (known)
    R().nameLists[std::move(kind)] = std::move(known);
  else
    R().nameLists.erase(kind);
}

const NameList* FindNameList(std::string_view kind) {
  auto& lists = R().nameLists;
  auto it = lists.find(std::string(kind));
  return it == lists.end() ? nullptr : &it->second;
}

const EnumInfo* FindEnum(std::type_index type) {
  auto& e = R().enums;
  auto it = e.find(type);
  return it == e.end() ? nullptr : &it->second;
}

const char* ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "nothing";
    case ArgKind::Int:
      return "an int";
    case ArgKind::Float:
      return "a float";
    case ArgKind::Bool:
      return "a bool";
    case ArgKind::String:
      return "a string";
  }
  return "?";
}

const OperationInfo* TypeInfo::FindOperation(std::string_view opName) const {
  for (auto& op : operations)
    if (op.name == opName) return &op;
  return nullptr;
}

TypeInfo& AddType(TypeInfo info) {
  auto& r = R();
  if (auto it = r.byType.find(info.type); it != r.byType.end()) return *it->second;
  // Files name types by these names: a second type under one would load as the first.
  SKY_CHECK(!r.byName.count(info.name),
            "two component types registered as \"" + info.name +
                "\": give one of them another name in its Register<> call");
  r.types.push_back(std::move(info));
  TypeInfo* t = &r.types.back();
  r.byName.emplace(t->name, t);
  r.byType.emplace(t->type, t);
  return *t;
}

const TypeInfo* FindType(std::string_view name) {
  auto& r = R();
  auto it = r.byName.find(std::string(name));
  return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* FindType(std::type_index type) {
  auto& r = R();
  auto it = r.byType.find(type);
  return it == r.byType.end() ? nullptr : it->second;
}

bool ReflectComponent(Component& c, Visitor& v) {
  // typeid gives the object's most derived type, so an unregistered class is not found through a
  // registered base, although isInstance of that base would accept it.
  const TypeInfo* t = FindType(std::type_index(typeid(c)));
  if (!t) return false;
  // A registered type without fields still counts as success.
  if (t->reflect) t->reflect(c, v);
  return true;
}

}  // namespace eng::data
