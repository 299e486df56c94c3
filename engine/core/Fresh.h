#pragma once
// eng::Fresh<T>: run-time state of a component that a copy must not carry over. A component's
// configured fields are plain members, copied whole by the implicit copy constructor on
// Instantiate; its run-time state sits beside them in a Fresh<State>, which every copy starts
// with a default-constructed T. So no component needs a hand-written copy constructor, and no
// configured field can be left out of one.
//
//   struct Spinner : eng::Behaviour {
//     float speed = 90;                       // configured: reflected and copied
//     struct State { float angle = 0; int turns = 0; };
//     eng::Fresh<State> state;                // run-time: starts fresh in every copy
//   };

#include <utility>

namespace eng {

template <class T>
class Fresh {
 public:
  Fresh() = default;
  explicit Fresh(T value) : value_(std::move(value)) {}
  Fresh(const Fresh&) : value_{} {}
  Fresh& operator=(const Fresh&) {
    value_ = T{};
    return *this;
  }
  Fresh(Fresh&&) = default;
  Fresh& operator=(Fresh&&) = default;

  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  T& get() { return value_; }
  const T& get() const { return value_; }

 private:
  T value_{};
};

}  // namespace eng
