#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Object.h"
#include "platform/luavm/Class.h"

namespace enginelua {

// Describes a component class under the name it is registered with, so CS.Name, GetComponent("Name") and
// the documents always agree; register the type first. Lua passes it wherever one of `Bases`, a Component
// or an Object is expected.
template <class T, class... Bases>
luavm::Class<T> component() {
  luavm::Class<T> c(engine::ComponentRegistry::nameOf<T>());
  (c.template base<Bases>(), ...);
  c.template base<engine::Component>().template base<engine::Object>();
  return c;
}

}  // namespace enginelua
