#pragma once
// Named assets (sprites, textures, materials, clips, prefabs) that scene files refer to by
// name. The modules that own the assets register them here; the registry keeps plain
// pointers and owns nothing, so an asset must outlive its registration (Unregister it
// before freeing it). A kind may instead have a resolver that makes assets on first use
// (prefabs are built from their files that way).

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

namespace eng::data {

class AssetRefBase {
 public:
  const std::string& name() const { return name_; }
  bool empty() const { return ptr_ == nullptr; }

 protected:
  AssetRefBase() = default;
  AssetRefBase(void* ptr, std::string name) : name_(std::move(name)), ptr_(ptr) {}
  std::string name_;
  void* ptr_ = nullptr;

 private:
  friend class AssetSlotAccess;
};

// A field that holds an asset, written in files as the asset's name (or null).
template <class T>
class AssetRef : public AssetRefBase {
 public:
  AssetRef() = default;
  AssetRef(T* asset, std::string name)
      : AssetRefBase(const_cast<void*>(static_cast<const void*>(asset)), std::move(name)) {}

  T* get() const { return static_cast<T*>(ptr_); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return ptr_ != nullptr; }
  friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.ptr_ == b.ptr_; }
};

// For the loader: write access to an AssetRef of any type.
class AssetSlotAccess {
 public:
  static void Set(AssetRefBase& ref, void* ptr, std::string name) {
    ref.ptr_ = ptr;
    ref.name_ = std::move(name);
  }
  static void* Get(const AssetRefBase& ref) { return ref.ptr_; }
};

class AssetRegistry {
 public:
  // Resolver: the asset of that name, or null with `error` set.
  using Resolver = std::function<void*(std::string_view name, std::string& error)>;

  template <class T>
  static void Register(std::string_view kind, std::string name, T* asset) {
    Add(typeid(std::remove_cv_t<T>), kind, std::move(name),
        const_cast<void*>(static_cast<const void*>(asset)));
  }
  template <class T>
  static void Unregister(std::string_view name) {
    Remove(typeid(std::remove_cv_t<T>), name);
  }
  template <class T>
  static void SetResolver(std::string_view kind, Resolver resolver) {
    AddResolver(typeid(std::remove_cv_t<T>), kind, std::move(resolver));
  }
  // The asset, or null (with the reason in `error` when given).
  template <class T>
  static T* Find(std::string_view name, std::string* error = nullptr) {
    std::string e;
    void* p = Lookup(typeid(std::remove_cv_t<T>), name, e);
    if (error) *error = e;
    return static_cast<T*>(p);
  }
  template <class T>
  static AssetRef<T> Ref(std::string_view name) {
    return AssetRef<T>(Find<T>(name), std::string(name));
  }

  static void* Lookup(std::type_index type, std::string_view name, std::string& error);
  // "sprite", "material": the kind given at registration, else the C++ type's name.
  static std::string KindName(std::type_index type);
  // Forgets every asset and resolver of every kind (tests).
  static void Clear();

 private:
  static void Add(std::type_index type, std::string_view kind, std::string name, void* asset);
  static void Remove(std::type_index type, std::string_view name);
  static void AddResolver(std::type_index type, std::string_view kind, Resolver resolver);
};

}  // namespace eng::data
