#include "platform/luavm/OverloadSet.h"

#include <lauxlib.h>

#include <algorithm>
#include <bit>
#include <unordered_set>

#include "platform/luavm/ClassRegistry.h"
#include "platform/luavm/Userdata.h"

namespace luavm {
namespace {

bool isClass(lua_State* L, int index, ClassId cls) {
  const RecordHeader* header = userdata::header(L, index);
  if (!header) return false;
  if (header->classId == cls || ClassRegistry::instance().isA(header->classId, cls)) return true;
  return header->magic == kEngineMagic && userdata::engineRecord(L, index, cls);
}

// Every set that exists, so that an upvalue can be told to be one before it is read as one.
std::unordered_set<const OverloadSet*>& allSets() {
  static auto* sets = new std::unordered_set<const OverloadSet*>;  // outlives the sets of static classes
  return *sets;
}

}  // namespace

OverloadSet::OverloadSet(std::string name, int firstArg, bool method)
    : name_(std::move(name)), firstArg_(firstArg), firstChecked_(method ? 1 : 0) {
  allSets().insert(this);
}

OverloadSet::~OverloadSet() { allSets().erase(this); }

const OverloadSet* OverloadSet::running(lua_State* L, int index) {
  if (!lua_iscfunction(L, index) || !lua_getupvalue(L, index, 1)) return nullptr;
  const void* up = lua_type(L, -1) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, -1) : nullptr;
  lua_pop(L, 1);
  auto* set = static_cast<const OverloadSet*>(up);
  return allSets().count(set) ? set : nullptr;
}

void OverloadSet::add(Overload overload) {
  for (const Overload& o : overloads_) {
    if (o.function == overload.function) return;
  }
  auto at = std::upper_bound(overloads_.begin(), overloads_.end(), overload,
                             [](const Overload& a, const Overload& b) { return a.specificity < b.specificity; });
  overloads_.insert(at, std::move(overload));
  indexOneArgument();
}

void OverloadSet::indexOneArgument() {
  const int argc = firstChecked_ + 1;
  oneArgumentOnly_ = std::all_of(overloads_.begin(), overloads_.end(),
                                 [argc](const Overload& o) { return o.minArgs == argc && o.maxArgs == argc; });
  for (size_t bit = 0; bit < oneArgument_.size(); ++bit) {
    const Kinds k = static_cast<Kinds>(1u << bit);
    oneArgument_[bit] = nullptr;
    for (const Overload& o : overloads_) {
      if (argc < o.minArgs || argc > o.maxArgs) continue;
      const ArgumentType& accepted = o.args[static_cast<size_t>(firstChecked_)];
      if (!(accepted.kinds & k)) continue;
      if (k != kind::Userdata || accepted.classId == 0) oneArgument_[bit] = o.function;
      break;
    }
  }
}

void OverloadSet::push(lua_State* L) const {
  lua_pushlightuserdata(L, const_cast<OverloadSet*>(this));
  lua_pushcclosure(L, overloads_.size() == 1 ? overloads_.front().function : &OverloadSet::dispatch, 1);
}

int OverloadSet::dispatch(lua_State* L) {
  const auto* self = static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int first = self->firstArg_;
  // One compared argument decides, by its kind alone (a table lookup). When every overload takes just
  // that one, the count need not be read: arguments beyond it are ignored, as by any bound function, and
  // a missing one reads as nil and falls through to the full comparison.
  if (self->oneArgumentOnly_) {
    const auto bit = static_cast<unsigned>(std::countr_zero(static_cast<unsigned>(kindAt(L, first + self->firstChecked_))));
    if (lua_CFunction chosen = self->oneArgument_[bit]) return chosen(L);
  }
  const int argc = lua_gettop(L) - (first - 1);
  if (!self->oneArgumentOnly_ && argc == self->firstChecked_ + 1) {
    const auto bit = static_cast<unsigned>(std::countr_zero(static_cast<unsigned>(kindAt(L, first + self->firstChecked_))));
    if (lua_CFunction chosen = self->oneArgument_[bit]) return chosen(L);
  }
  // The kind of each argument, found once for all candidates.
  constexpr int kCached = 8;
  Kinds kinds[kCached];
  const int cached = argc < kCached ? argc : kCached;
  for (int i = self->firstChecked_; i < cached; ++i) kinds[i] = kindAt(L, first + i);
  for (const Overload& o : self->overloads_) {
    if (argc < o.minArgs || argc > o.maxArgs) continue;
    bool match = true;
    for (int i = self->firstChecked_; i < argc && match; ++i) {
      const ArgumentType& accepted = o.args[i];
      const Kinds k = i < kCached ? kinds[i] : kindAt(L, first + i);
      match = (accepted.kinds & k) &&
              (k != kind::Userdata || accepted.classId == 0 || isClass(L, first + i, accepted.classId));
    }
    if (match) return o.function(L);
  }
  self->raiseNoMatch(L, argc);
}

void OverloadSet::raiseNoMatch(lua_State* L, int argc) const {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  luaL_addstring(&b, isConstructor() ? "no overload of constructor '" : "no overload of '");
  luaL_addlstring(&b, name_.data(), name_.size());
  luaL_addstring(&b, "' takes (");
  for (int i = 0; i < argc; ++i) {
    if (i) luaL_addstring(&b, ", ");
    const int index = firstArg_ + i;
    const int field = luaL_getmetafield(L, index, "__name");
    if (field == LUA_TSTRING) {
      luaL_addvalue(&b);  // the class name of a userdata, as Lua's own argument errors say it
    } else {
      if (field != LUA_TNIL) lua_pop(L, 1);
      luaL_addstring(&b, luaL_typename(L, index));
    }
  }
  luaL_addstring(&b, ")");
  luaL_pushresult(&b);
  luaL_where(L, 1);
  lua_insert(L, -2);
  lua_concat(L, 2);
  lua_error(L);
  __builtin_unreachable();
}

}  // namespace luavm
