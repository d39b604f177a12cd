#pragma once

#include "platform/engine/Routine.h"
#include "platform/luavm/Table.h"

namespace enginelua {

// A routine that Lua supplies: a table with a MoveNext function and a Current field. Stepping it calls
// MoveNext (with the table as its argument, as a method) and waits on Current. A failing MoveNext is
// logged and ends the routine.
class LuaRoutine : public engine::Routine {
 public:
  explicit LuaRoutine(luavm::Table table) : table_(std::move(table)) {}
  bool MoveNext() override;
  engine::Wait Current() override;

 private:
  luavm::Table table_;
};

}  // namespace enginelua
