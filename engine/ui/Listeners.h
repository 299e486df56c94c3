#pragma once
// Runtime listeners of a widget event (AddListener / RemoveAllListeners). They belong to
// the live widget: a copy made by Instantiate starts with none, as scene bindings are
// the part that copies.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace eng {

using ListenerId = std::uint64_t;

template <class... Args>
class ListenerList {
 public:
  ListenerList() = default;
  ListenerList(const ListenerList&) {}
  ListenerList& operator=(const ListenerList&) { return *this; }

  ListenerId Add(std::function<void(Args...)> f) {
    items_.emplace_back(next_, std::move(f));
    return next_++;
  }
  void Remove(ListenerId id) {
    std::erase_if(items_, [id](auto& item) { return item.first == id; });
  }
  void Clear() { items_.clear(); }
  int size() const { return int(items_.size()); }

  // Calls the listeners there were when it started: one may add or remove others.
  void Invoke(Args... args) const {
    auto snapshot = items_;
    for (auto& [id, f] : snapshot)
      if (f) f(args...);
  }

 private:
  std::vector<std::pair<ListenerId, std::function<void(Args...)>>> items_;
  ListenerId next_ = 1;
};

}  // namespace eng
