#pragma once

#include "platform/engine/Routine.h"
#include "platform/luavm/Table.h"

namespace luavm {

// A routine that Lua supplies, a table with a MoveNext function and a Current field, as an engine routine:
// stepping it calls t:MoveNext() and the task then waits on t.Current. An error in MoveNext is logged and
// ends the routine, and so does the end of its environment.
class LuaRoutine final : public engine::Routine {
 public:
  explicit LuaRoutine(Table table) : table_(std::move(table)) {}

  bool MoveNext() override;
  engine::Wait Current() override;
  const Table& table() const { return table_; }

  // Whether the value at `index` is such a table.
  static bool isRoutine(lua_State* L, int index);

 private:
  Table table_;
};

}  // namespace luavm
