#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/luavm/Class.h"

namespace uilua {

// Describes a component class: Lua passes it wherever one of `Bases`, a Component or an Object is
// expected.
template <class T, class... Bases>
luavm::Class<T> component(const std::string& name) {
  luavm::Class<T> c(name);
  (c.template base<Bases>(), ...);
  c.template base<engine::Component>().template base<engine::Object>();
  return c;
}

}  // namespace uilua
