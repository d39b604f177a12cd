#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/engine/Object.h"
#include "platform/luavm/Class.h"
#include "platform/luavm/Function.h"
#include "platform/ui/Signal.h"

namespace uilua {

// A Lua function listening to a control's event. It holds the function through a checked reference: once
// the environment that added it is disposed or has released its callbacks, the next event drops the
// listener instead of running it.
template <class... A>
struct LuaListener {
  luavm::Function<void(A...)> function;
  ui::Signal<A...>* signal = nullptr;
  std::shared_ptr<typename ui::Signal<A...>::Id> id;

  void operator()(A... args) const {
    if (!function.live()) {
      // The event runs a copy of its listeners, so this one may remove itself.
      signal->RemoveListener(*id);
      return;
    }
    function(args...);
  }
};

namespace detail {
// Whether two host callbacks hold the same Lua function.
bool sameFunction(const luavm::Reference& a, const luavm::Reference& b);
}  // namespace detail

// What Lua sees as a control's event (button.onClick, toggle.onValueChanged): made on each read, it
// reaches the control's signal while the control lives.
template <class C, class... A>
class UiEvent {
 public:
  using Signal = ui::Signal<A...>;
  using Callback = luavm::Function<void(A...)>;

  UiEvent(C& owner, Signal& signal) : owner_(engine::refOf(&owner)), signal_(&signal) {}

  void AddListener(const Callback& function) {
    if (!function) throw std::runtime_error("bad argument #1 to 'AddListener' (function expected, got nil)");
    Signal& s = signal();
    dropDead(s);
    auto id = std::make_shared<typename Signal::Id>(0);
    *id = s.AddListener(LuaListener<A...>{function, &s, id});
  }
  // Removes every registration of the function.
  void RemoveListener(const Callback& function) {
    Signal& s = signal();
    dropDead(s);
    if (!function) return;
    s.RemoveListenersIf([&](const typename Signal::Listener& l) {
      const auto* lua = l.template target<LuaListener<A...>>();
      return lua && detail::sameFunction(lua->function.reference(), function.reference());
    });
  }
  void RemoveAllListeners() { signal().RemoveAllListeners(); }
  void Invoke(A... args) { signal().Invoke(args...); }

 private:
  Signal& signal() const {
    if (!owner_.get()) throw std::runtime_error("the event's control was destroyed");
    return *signal_;
  }
  static void dropDead(Signal& s) {
    s.RemoveListenersIf([](const typename Signal::Listener& l) {
      const auto* lua = l.template target<LuaListener<A...>>();
      return lua && !lua->function.live();
    });
  }

  engine::Ref<C> owner_;
  Signal* signal_;
};

// Describes the event class of one signature under `name`.
template <class C, class... A>
void describeEvent(const std::string& name) {
  using E = UiEvent<C, A...>;
  luavm::Class<E>(name)
      .template method<&E::AddListener>("AddListener")
      .template method<&E::RemoveListener>("RemoveListener")
      .template method<&E::RemoveAllListeners>("RemoveAllListeners")
      .template method<&E::Invoke>("Invoke");
}

}  // namespace uilua
