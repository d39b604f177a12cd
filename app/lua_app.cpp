/*
 * Binds Terminal's queries as static properties, so Lua reads them without call brackets.
 */
#include "lua_app.h"

#include "Terminal.h"
#include "platform/luavm/Class.h"

namespace gameshell {

void registerAppClasses() {
  luavm::Class<Terminal>("Terminal")
      .staticProperty<&Terminal::inputIsTerminal>("inputIsTerminal")
      .staticProperty<&Terminal::outputIsTerminal>("outputIsTerminal");
}

}  // namespace gameshell
