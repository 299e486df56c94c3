// Instantiate's reference remapper and the data module's built-in registrations.

#include <unordered_map>

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "engine/data/SceneFiles.h"

namespace eng::data {
namespace {

using Map = std::unordered_map<const Object*, Object*>;

// Points references into the copied subtree at the copies. Only live targets are looked
// up: a dead one's address may since belong to another object.
class Remapper final : public Visitor {
 public:
  explicit Remapper(const Map& map) : map_(map) {}

  void ObjectRef(std::string_view, Ref<GameObject>& ref) override {
    if (auto* to = Lookup(ref.get())) ref.Reset(dynamic_cast<GameObject*>(to));
  }
  void ComponentRef(std::string_view, ComponentRefSlot& slot) override {
    if (auto* to = dynamic_cast<Component*>(Lookup(slot.get())))
      if (slot.Accepts(*to)) slot.Set(to);
  }
  void Bindings(std::string_view, BindingList& list) override {
    for (Binding& b : list)
      if (auto* to = Lookup(b.target.get())) b.target.Reset(dynamic_cast<GameObject*>(to));
  }

 private:
  Object* Lookup(const Object* from) const {
    if (!from) return nullptr;
    auto it = map_.find(from);
    return it == map_.end() ? nullptr : it->second;
  }
  const Map& map_;
};

void RemapReferences(Component& clone, const Map& map) {
  Remapper r(map);
  ReflectComponent(clone, r);
}

}  // namespace
}  // namespace eng::data

namespace eng {

void RegisterDataBuiltins() {
  SetReferenceRemapper(&data::RemapReferences);
  data::AssetRegistry::SetResolver<GameObject>(
      "prefab", [](std::string_view name, std::string& error) -> void* {
        return const_cast<GameObject*>(data::Prefabs::Get(name, &error));
      });
}

}  // namespace eng
