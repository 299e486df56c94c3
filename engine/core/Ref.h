#pragma once
// eng::Ref<T>: a weak reference to an engine object (a game object or a component).
// It tests false once its target has been destroyed, so a wreck or a finished tween
// can be referred to across frames without a dangling pointer.

#include <memory>

namespace eng {

// Shared between an object and the references to it; dies with the object.
struct LifeToken {};

class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>()) {}
  // Copies are new objects: they share nothing of the original's identity.
  Object(const Object&) : life_(std::make_shared<LifeToken>()) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() = default;

  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }
  // True once Destroy was called on it; it goes away at the end of the frame.
  bool destroyPending() const { return destroyPending_; }

 private:
  friend class Engine;
  std::shared_ptr<LifeToken> life_;
  bool destroyPending_ = false;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.ptr_), life_(other.life_) {}

  void Reset(T* target = nullptr) {
    ptr_ = target;
    life_ = target ? static_cast<const Object*>(target)->lifeToken() : std::weak_ptr<LifeToken>();
  }

  T* get() const { return life_.expired() ? nullptr : ptr_; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  // Identity of the target regardless of whether it is alive (for remapping references).
  T* raw() const { return ptr_; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  template <class U>
  friend class Ref;
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> life_;
};

}  // namespace eng
