/*
 * Refuses an unset table silently, but one from an ended Lua run with a warning.
 */
#include "shell/sdk/LuaHandler.h"

namespace shell {

bool LuaHandler::usable(const luavm::Table& table, std::string_view owner, std::string_view function) {
  if (!table) return false;
  if (table.live()) return true;
  engine::Debug::LogWarning("[{0}] {1} dropped: its handler table belongs to a Lua run that has ended", owner, function);
  return false;
}

}  // namespace shell
