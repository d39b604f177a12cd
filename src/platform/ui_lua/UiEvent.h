#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/luavm/Class.h"
#include "platform/luavm/Function.h"
#include "platform/ui/EventData.h"
#include "platform/ui/Signal.h"

namespace uilua {

// How an event's argument reaches a Lua listener: plain values as they are; event data as a copy that
// Lua may keep (the event's own data dies with the event), whose Use() is handed back.
template <class A>
struct LuaArg {
  using type = A;
  static A to(A a) { return a; }
  static void back(A, const A&) {}
};
template <>
struct LuaArg<ui::BaseEventData&> {
  using type = std::shared_ptr<ui::BaseEventData>;
  static type to(ui::BaseEventData& data);
  static void back(ui::BaseEventData& data, const type& copy) {
    if (copy->used()) data.Use();
  }
};

// Where an event's signal lives, found again on every use: a control's signal may move (the entries of
// an event trigger are kept in a vector), and the control may be destroyed.
template <class C, class... A>
struct SignalSource {
  engine::Ref<C> owner;
  std::function<ui::Signal<A...>&(C&)> find;
  ui::Signal<A...>* get() const {
    C* c = owner.get();
    return c ? &find(*c) : nullptr;
  }
};

// A Lua function listening to a control's event. It holds the function through a checked reference: once
// the environment that added it is disposed or has released its callbacks, the next event drops the
// listener instead of running it.
template <class C, class... A>
struct LuaListener {
  luavm::Function<void(typename LuaArg<A>::type...)> function;
  SignalSource<C, A...> source;
  std::shared_ptr<typename ui::Signal<A...>::Id> id;

  void operator()(A... args) const {
    if (!function.live()) {
      // The event runs a copy of its listeners, so this one may remove itself.
      if (auto* s = source.get()) s->RemoveListener(*id);
      return;
    }
    call(std::index_sequence_for<A...>{}, args...);
  }

 private:
  template <size_t... I>
  void call(std::index_sequence<I...>, A... args) const {
    std::tuple<typename LuaArg<A>::type...> lua{LuaArg<A>::to(args)...};
    auto done = function.call(std::get<I>(lua)...);
    if (!done) {
      // Say which control: a screen has many buttons, and Lua's own message names only the chunk.
      C* control = source.owner.get();
      engine::Debug::LogError("[{0}] a listener of {1} failed: {2}", control ? control->typeName() : "control",
                              control && control->gameObject() ? control->gameObject()->name() : "a destroyed object",
                              done.error());
    }
    (LuaArg<A>::back(args, std::get<I>(lua)), ...);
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
  using Callback = luavm::Function<void(typename LuaArg<A>::type...)>;
  using Listener = LuaListener<C, A...>;

  UiEvent(C& owner, std::function<Signal&(C&)> find) : source_{engine::refOf(&owner), std::move(find)} {}

  void AddListener(const Callback& function) {
    if (!function) throw std::runtime_error("bad argument #1 to 'AddListener' (function expected, got nil)");
    Signal& s = signal();
    dropDead(s);
    auto id = std::make_shared<typename Signal::Id>(0);
    *id = s.AddListener(Listener{function, source_, id});
  }
  // Removes every registration of the function.
  void RemoveListener(const Callback& function) {
    Signal& s = signal();
    dropDead(s);
    if (!function) return;
    s.RemoveListenersIf([&](const typename Signal::Listener& l) {
      const auto* lua = l.template target<Listener>();
      return lua && detail::sameFunction(lua->function.reference(), function.reference());
    });
  }
  void RemoveAllListeners() { signal().RemoveAllListeners(); }
  void Invoke(A... args) { signal().Invoke(args...); }

 private:
  Signal& signal() const {
    Signal* s = source_.get();
    if (!s) throw std::runtime_error("the event's control was destroyed");
    return *s;
  }
  static void dropDead(Signal& s) {
    s.RemoveListenersIf([](const typename Signal::Listener& l) {
      const auto* lua = l.template target<Listener>();
      return lua && !lua->function.live();
    });
  }

  SignalSource<C, A...> source_;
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
