/*
 * Implements the out-of-line part of a host-side handle to a Lua table. Reads first pass through
 * enter, which yields a lua_State or refuses, then run in a protected call that pushes the table
 * and hands results out through captured locals. A failed call is logged, and those locals keep
 * their initial values.
 */
#include "platform/luavm/Table.h"

namespace luavm {

Table Table::create(Env& env) {
  Table table;
  if (env.disposed()) return table;
  Result<> done = protect(env.state(), [&](lua_State* S) {
    lua_newtable(S);
    table = Table(Reference::at(S, -1));
  });
  if (!done) engine::Debug::LogError("[luavm.Table] cannot create a table: {0}", done.error());
  return table;
}

bool Table::enter(lua_State*& L, std::string& why) const {
  const Reference::State state = ref_.state();
  if (state != Reference::State::Live) {
    why = Reference::unavailable(state, "Lua table");
    return false;
  }
  L = ref_.env()->state();
  return true;
}

void Table::report(const Result<>& done, const char* operation) const {
  if (!done) engine::Debug::LogError("[luavm.Table] {0} a field failed: {1}", operation, done.error());
}

Type Table::typeOf(std::string_view key) const {
  lua_State* L = nullptr;
  // An unavailable table gives Nil without a log, since why is dropped here.
  if (std::string why; !enter(L, why)) return Type::Nil;
  Type type = Type::Nil;
  Result<> done = protect(L, [&](lua_State* S) {
    ref_.push(S);
    pushKey(S, key);
    lua_gettable(S, -2);
    type = typeAt(S, -1);
  });
  report(done, "reading");
  return type;
}

size_t Table::length() const {
  lua_State* L = nullptr;
  if (std::string why; !enter(L, why)) return 0;
  lua_Integer size = 0;
  Result<> done = protect(L, [&](lua_State* S) {
    ref_.push(S);
    size = luaL_len(S, -1);
  });
  report(done, "measuring");
  // A __len metamethod may return a negative number, which the cast would turn into a huge size:
  // -3 gives 0.
  return size > 0 ? static_cast<size_t>(size) : 0;
}

bool Table::forEach(const std::function<void(const Value& key, const Value& value)>& visit) const {
  lua_State* L = nullptr;
  if (std::string why; !enter(L, why)) return false;
  Env::CallScope scope(Env::of(L));
  Result<> done = protect(L, [&](lua_State* S) {
    ref_.push(S);
    const int table = lua_gettop(S);
    lua_pushnil(S);
    while (lua_next(S, table)) {
      const Value key(Reference::at(S, -2));
      const Value value(Reference::at(S, -1));
      // Drops the value but leaves the key on top, where lua_next needs it to find the following
      // entry.
      lua_pop(S, 1);
      // visit must not add new fields to this table, because lua_next is then undefined.
      visit(key, value);
    }
  });
  if (!done) engine::Debug::LogError("[luavm.Table] visiting the entries failed: {0}", done.error());
  return done.ok();
}

}  // namespace luavm
