#pragma once
// Reflection of component fields and bindable operations. Each component or record type
// declares its fields once, in one function:
//
//   struct Spinner : eng::Behaviour {
//     float speed = 90;
//     std::vector<Stage> stages;            // Stage has its own Reflect
//     eng::Ref<eng::GameObject> target;
//     void Reflect(eng::data::Visitor& v) { v.Field("speed", speed); v.Field("stages", stages);
//                                            v.Field("target", target); }
//     void Spin(float s);
//   };
//   eng::data::Register<Spinner>("Spinner").Operation("Spin", &Spinner::Spin);
//
// and that one function drives loading, reference remapping on Instantiate and any other
// walk over the fields. Registration is explicit: modules call it from their own
// RegisterXTypes(). This header knows nothing of JSON.

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Check.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/Assets.h"
#include "engine/data/Binding.h"

namespace eng {
class GameObject;
// Installs the reference remapper and the prefab resolver. Idempotent.
void RegisterDataBuiltins();
}  // namespace eng

namespace eng::data {

// ---------------------------------------------------------------- enums by name

struct EnumInfo {
  std::string typeName;
  std::vector<std::pair<std::string, std::int64_t>> values;
  const std::string* NameOf(std::int64_t value) const;
  std::optional<std::int64_t> ValueOf(std::string_view name) const;
};

void AddEnum(std::type_index type, EnumInfo info);
const EnumInfo* FindEnum(std::type_index type);

// RegisterEnum<UnlockType>("UnlockType", {{"none", UnlockType::none}, ...});
template <class E>
void RegisterEnum(std::string typeName, std::initializer_list<std::pair<const char*, E>> values) {
  static_assert(std::is_enum_v<E>);
  EnumInfo info{std::move(typeName), {}};
  for (auto& [n, v] : values) info.values.emplace_back(n, static_cast<std::int64_t>(v));
  AddEnum(typeid(E), std::move(info));
}
// Names of enumerators 0, 1, 2, ... in order.
template <class E>
void RegisterEnum(std::string typeName, std::initializer_list<const char*> names) {
  static_assert(std::is_enum_v<E>);
  EnumInfo info{std::move(typeName), {}};
  std::int64_t i = 0;
  for (const char* n : names) info.values.emplace_back(n, i++);
  AddEnum(typeid(E), std::move(info));
}

// The registered name of an enum's value ("easeOutBack"), the one list of its names.
// Unregistered enums and values are programmer errors.
template <class E>
const std::string& EnumName(E value) {
  static_assert(std::is_enum_v<E>);
  const EnumInfo* info = FindEnum(typeid(E));
  SKY_CHECK(info,
            "the enum is not registered: call its module's Register...Types (RegisterEnum) first");
  const std::string* name = info->NameOf(static_cast<std::int64_t>(value));
  SKY_CHECK(name, "an enum value has no name: add it to the enum's RegisterEnum list");
  return *name;
}
// The value a registered name stands for; nullopt for a name the enum does not have.
template <class E>
std::optional<E> EnumFromName(std::string_view name) {
  static_assert(std::is_enum_v<E>);
  const EnumInfo* info = FindEnum(typeid(E));
  SKY_CHECK(info,
            "the enum is not registered: call its module's Register...Types (RegisterEnum) first");
  if (auto v = info->ValueOf(name)) return static_cast<E>(*v);
  return std::nullopt;
}

// ---------------------------------------------------------------- names of content

// Whether `name` is one of a kind of content (sprite names, say), for Visitor::Name.
// Without a list for a kind, any name of it loads.
using NameList = std::function<bool(std::string_view name)>;
void SetNameList(std::string kind, NameList known);
const NameList* FindNameList(std::string_view kind);

// ---------------------------------------------------------------- component references

// Type-erased access to a Ref<T> field whose T is a component type.
class ComponentRefSlot {
 public:
  virtual ~ComponentRefSlot() = default;
  virtual Component* get() const = 0;
  // True when `c` can be held by the field (it is a T).
  virtual bool Accepts(const Component& c) const = 0;
  // `c` must be accepted, or null.
  virtual void Set(Component* c) = 0;
  virtual std::type_index type() const = 0;
};

template <class T>
class ComponentRefSlotT final : public ComponentRefSlot {
 public:
  explicit ComponentRefSlotT(Ref<T>& ref) : ref_(ref) {}
  Component* get() const override { return ref_.get(); }
  bool Accepts(const Component& c) const override {
    if constexpr (std::is_same_v<T, Component>)
      return true;
    else
      return dynamic_cast<const T*>(&c) != nullptr;
  }
  void Set(Component* c) override { ref_.Reset(c ? dynamic_cast<T*>(c) : nullptr); }
  std::type_index type() const override { return typeid(T); }

 private:
  Ref<T>& ref_;
};

// ---------------------------------------------------------------- the visitor

class Visitor;

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct RefTarget {};
template <class T>
struct RefTarget<Ref<T>> {
  using type = T;
};
template <class T>
concept IsRef = requires {
  typename RefTarget<T>::type;
};
template <class T>
concept HasMemberReflect = requires(T& t, Visitor& v) {
  t.Reflect(v);
};
template <class T>
concept HasFreeReflect = requires(T& t, Visitor& v) {
  Reflect(v, t);
};
template <class T>
inline constexpr bool kAlwaysFalse = false;
}  // namespace detail

// The closed interval a number field must lie in: v.Field("volume", volume, {0, 1}).
// Loading refuses a value outside it, naming the field; code may still set any value.
struct Range {
  double min = 0;
  double max = 0;
};

// One walk over the fields of a component or record. Field() dispatches on the field's
// C++ type to the hooks below; a visitor overrides the hooks it cares about. Inside a
// list, elements are visited in order with an empty name.
class Visitor {
 public:
  virtual ~Visitor() = default;

  template <class T>
  void Field(std::string_view name, T& value);
  // An int or float field that must lie in `range`.
  template <class T>
  void Field(std::string_view name, T& value, Range range) {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>,
                  "ranged fields are int or float");
    if constexpr (std::is_same_v<T, int>)
      RangedInt(name, value, range);
    else
      RangedFloat(name, value, range);
  }
  // A Vec3 whose every component must lie in `range` (a size, a scale).
  void Field(std::string_view name, Vec3& value, Range range) {
    RangedFloats(name, &value[0], 3, range);
  }
  // A bit mask of layers, written as a list of layer names.
  virtual void LayerMask(std::string_view /*name*/, std::uint32_t& /*mask*/) {}
  // One layer index (0-31), written as its name.
  virtual void Layer(std::string_view /*name*/, int& /*layer*/) {}
  // A set of named bits, written as a list of the names in `names` (each value one bit or a
  // group of bits). A number is read as the bits themselves, for older files; bits that no
  // name covers are dropped.
  virtual void Flags(std::string_view /*name*/, std::uint32_t& /*bits*/,
                     const EnumInfo& /*names*/) {}

  // A string naming one item of a kind of content ("sprite"). Loading refuses a name that
  // the kind's list (SetNameList) does not hold; empty is no name. Other walks see a string.
  virtual void Name(std::string_view name, std::string& value, std::string_view /*kind*/) {
    String(name, value);
  }

  // Hooks.
  virtual void Bool(std::string_view, bool&) {}
  virtual void Int(std::string_view, int&) {}
  virtual void Float(std::string_view, float&) {}
  virtual void Double(std::string_view, double&) {}
  // Ranged numbers; visitors that do not check ranges see plain Int / Float.
  virtual void RangedInt(std::string_view name, int& v, Range) { Int(name, v); }
  virtual void RangedFloat(std::string_view name, float& v, Range) { Float(name, v); }
  virtual void RangedFloats(std::string_view name, float* v, int count, Range) {
    Floats(name, v, count);
  }
  virtual void String(std::string_view, std::string&) {}
  // Vec2 / Vec3 / Vec4: `count` floats.
  virtual void Floats(std::string_view, float* /*values*/, int /*count*/) {}
  // Written as Euler angles in degrees (engine order, Math.h).
  virtual void Rotation(std::string_view, Quat&) {}
  virtual void ColorValue(std::string_view, Color&) {}
  // `info` is null when the enum type was never registered.
  virtual void Enum(std::string_view, std::int64_t& /*value*/, const EnumInfo* /*info*/) {}
  virtual void ObjectRef(std::string_view, Ref<GameObject>&) {}
  virtual void ComponentRef(std::string_view, ComponentRefSlot&) {}
  virtual void Bindings(std::string_view, BindingList&) {}
  virtual void Asset(std::string_view, AssetRefBase&, std::type_index /*assetType*/) {}
  // Records and lists: return false to skip the contents. BeginList may change `size`;
  // the list is resized to it before its elements are visited.
  virtual bool BeginRecord(std::string_view) { return true; }
  virtual void EndRecord() {}
  virtual bool BeginList(std::string_view, std::size_t& /*size*/) { return true; }
  virtual void EndList() {}
};

// A field whose key is its member's own name, written once: SKY_FIELD(v, mass, {0, 1e6}) is
// v.Field("mass", mass, {0, 1e6}). For direct members only (the key is the text as written).
#define SKY_FIELD(visitor, member, ...) (visitor).Field(#member, member __VA_OPT__(, ) __VA_ARGS__)

template <class T>
void Visitor::Field(std::string_view name, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    Bool(name, value);
  } else if constexpr (std::is_same_v<T, int>) {
    Int(name, value);
  } else if constexpr (std::is_same_v<T, float>) {
    Float(name, value);
  } else if constexpr (std::is_same_v<T, double>) {
    Double(name, value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    String(name, value);
  } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                       std::is_same_v<T, Vec4>) {
    Floats(name, &value[0], int(T::length()));
  } else if constexpr (std::is_same_v<T, Quat>) {
    Rotation(name, value);
  } else if constexpr (std::is_same_v<T, Color>) {
    ColorValue(name, value);
  } else if constexpr (std::is_enum_v<T>) {
    auto raw = static_cast<std::int64_t>(value);
    Enum(name, raw, FindEnum(typeid(T)));
    value = static_cast<T>(raw);
  } else if constexpr (std::is_same_v<T, BindingList>) {
    Bindings(name, value);
  } else if constexpr (std::is_same_v<T, Ref<GameObject>>) {
    ObjectRef(name, value);
  } else if constexpr (detail::IsRef<T>) {
    using Target = typename detail::RefTarget<T>::type;
    static_assert(std::is_base_of_v<Component, Target>,
                  "Ref fields hold a GameObject or a component type");
    ComponentRefSlotT<Target> slot(value);
    ComponentRef(name, slot);
  } else if constexpr (std::is_base_of_v<AssetRefBase, T>) {
    Asset(name, value, typeid(std::remove_cv_t<std::remove_pointer_t<decltype(value.get())>>));
  } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
    std::size_t n = value.size();
    if (!BeginList(name, n)) return;
    value.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      bool b = value[i];
      Bool({}, b);
      value[i] = b;
    }
    EndList();
  } else if constexpr (detail::IsVector<T>::value) {
    std::size_t n = value.size();
    if (!BeginList(name, n)) return;
    if (n != value.size()) value.resize(n);
    for (auto& e : value) Field(std::string_view{}, e);
    EndList();
  } else if constexpr (detail::HasMemberReflect<T>) {
    if (!BeginRecord(name)) return;
    value.Reflect(*this);
    EndRecord();
  } else if constexpr (detail::HasFreeReflect<T>) {
    if (!BeginRecord(name)) return;
    Reflect(*this, value);
    EndRecord();
  } else {
    static_assert(detail::kAlwaysFalse<T>,
                  "unsupported field type: give it a Reflect(Visitor&) or use a supported type");
  }
}

// ---------------------------------------------------------------- types and operations

enum class ArgKind : std::uint8_t { None, Int, Float, Bool, String };
const char* ArgKindName(ArgKind kind);

struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  // `arg` is null or holds the kind above.
  std::function<void(Component&, const BindingArgument* arg)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  bool isBehaviour = false;
  std::function<void(Component&, Visitor&)> reflect;  // empty: no fields
  std::function<bool(const Component&)> isInstance;   // a T, or derived from one
  std::vector<OperationInfo> operations;
  const OperationInfo* FindOperation(std::string_view name) const;
};

TypeInfo& AddType(TypeInfo info);  // a second registration of the same type returns the first
const TypeInfo* FindType(std::string_view name);
const TypeInfo* FindType(std::type_index type);
// Walks the fields of a registered component; false when its type is not registered.
bool ReflectComponent(Component& c, Visitor& v);

namespace detail {
template <class A>
constexpr ArgKind KindOf() {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, int>)
    return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float>)
    return ArgKind::Float;
  else if constexpr (std::is_same_v<D, bool>)
    return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, std::string>)
    return ArgKind::String;
  else
    static_assert(kAlwaysFalse<A>, "bindable operations take int, float, bool or std::string");
}
template <class A>
std::remove_cvref_t<A> ArgOf(const BindingArgument* arg) {
  using D = std::remove_cvref_t<A>;
  if (!arg) return D{};
  if (auto* p = std::get_if<D>(arg)) return *p;
  return D{};
}
}  // namespace detail

template <class T>
class Registration {
 public:
  explicit Registration(TypeInfo& info) : info_(&info) {}

  // The fields of T, if not its member Reflect(Visitor&).
  Registration& Fields(void (*reflect)(T&, Visitor&)) {
    info_->reflect = [reflect](Component& c, Visitor& v) { reflect(static_cast<T&>(c), v); };
    return *this;
  }
  // Member functions of T or of a base of T, taking nothing or one int, float, bool or
  // std::string (by value or const reference); a result is ignored.
  template <class C, class R>
  requires std::is_base_of_v<C, T> Registration& Operation(std::string name, R (C::*fn)()) {
    return Add(std::move(name), ArgKind::None,
               [fn](Component& c, const BindingArgument*) { (static_cast<T&>(c).*fn)(); });
  }
  template <class C, class R, class A>
  requires std::is_base_of_v<C, T> Registration& Operation(std::string name, R (C::*fn)(A)) {
    return Add(std::move(name), detail::KindOf<A>(), [fn](Component& c, const BindingArgument* a) {
      (static_cast<T&>(c).*fn)(detail::ArgOf<A>(a));
    });
  }
  TypeInfo& info() const { return *info_; }

 private:
  Registration& Add(std::string name, ArgKind kind,
                    std::function<void(Component&, const BindingArgument*)> call) {
    for (auto& op : info_->operations)
      if (op.name == name) {
        op.arg = kind;
        op.call = std::move(call);
        return *this;
      }
    info_->operations.push_back({std::move(name), kind, std::move(call)});
    return *this;
  }
  TypeInfo* info_;
};

// Registers T with the engine's component registry (factory and copy) and with eng::data
// (fields and operations). Calling it again for the same type is harmless.
template <class T>
Registration<T> Register(std::string name) {
  static_assert(std::is_base_of_v<Component, T>, "register component types only");
  ComponentTypes::Register<T>(name);
  TypeInfo info;
  info.name = std::move(name);
  info.type = typeid(T);
  info.isBehaviour = std::is_base_of_v<Behaviour, T>;
  if constexpr (detail::HasMemberReflect<T>)
    info.reflect = [](Component& c, Visitor& v) { static_cast<T&>(c).Reflect(v); };
  info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
  return Registration<T>(AddType(std::move(info)));
}

}  // namespace eng::data
