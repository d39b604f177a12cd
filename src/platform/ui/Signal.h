#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace ui {

// A persistent event of a control (click, value changed): listeners run in the order they were added.
// A listener added or removed while the event runs takes effect from the next Invoke. Listeners are
// added at run time, so a copy (a cloned control) starts without any.
template <class... Args>
class Signal {
 public:
  using Listener = std::function<void(Args...)>;
  using Id = uint64_t;

  Signal() = default;
  Signal(const Signal&) {}
  Signal& operator=(const Signal&) { return *this; }
  Signal(Signal&&) noexcept = default;
  Signal& operator=(Signal&&) noexcept = default;

  Id AddListener(Listener listener) {
    listeners_.push_back({++lastId_, std::move(listener)});
    return lastId_;
  }
  bool RemoveListener(Id id) {
    return std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; }) > 0;
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  void Invoke(Args... args) const {
    auto snapshot = listeners_;
    for (auto& entry : snapshot) entry.listener(args...);
  }

 private:
  struct Entry {
    Id id;
    Listener listener;
  };
  std::vector<Entry> listeners_;
  Id lastId_ = 0;
};

}  // namespace ui
