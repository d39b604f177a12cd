/*
 * Owns the life of one Lua state, from its allocator and libraries to its closing, and runs
 * host-supplied chunks in it. Creation hands out the environment only after the libraries and
 * class tables were set up under protection; a failure on the way is logged and gives nullptr.
 * Running code raises callDepth_ through CallScope, and disposal reads that count to close at once
 * or leave it to the outermost scope. Modules reach Lua through package.searchers, which the
 * loader functions edit in place.
 */
#include "platform/luavm/Env.h"

#include <lauxlib.h>
#include <lualib.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/engine/Debug.h"
#include "platform/engine/Resources.h"
#include "platform/luavm/ClassTables.h"
#include "platform/luavm/Userdata.h"
#include "platform/luavm/Value.h"
#include "platform/luavm/Vectors.h"

namespace luavm {
namespace {

Env* currentEnv = nullptr;

// Reached only by an error outside any protected call, which the binding never makes on purpose; Lua
// aborts after it returns.
int panic(lua_State* L) {
  // lua_tostring gives null for an error value that is neither a string nor a number, hence the
  // "?" below.
  const char* message = lua_tostring(L, -1);
  engine::Debug::LogException(std::string("[luavm.Env] unprotected Lua error: ") + (message ? message : "?"));
  return 0;
}

// Lua's warnings (errors in __gc metamethods among them) go to the log as warnings.
void warn(void* buffer, const char* message, int toBeContinued) {
  // A warning may arrive in pieces: "a" marked as continued and then "b" are logged once, as "ab".
  // The control check looks only at a message that is whole in one piece, so a later piece
  // starting with '@' is kept as text.
  auto& text = *static_cast<std::string*>(buffer);
  if (text.empty() && !toBeContinued && message[0] == '@') return;  // control message ("@on")
  text += message;
  if (toBeContinued) return;
  engine::Debug::LogWarning("[luavm.Env] Lua warning: " + text);
  text.clear();
}

// Static, so that it is still there for warnings Lua sends from finalizers while lua_close runs.
std::string& warningBuffer() {
  static std::string buffer;
  return buffer;
}

}  // namespace

std::unique_ptr<Env> Env::create(Options options) {
  // The static initialiser runs describeVectors once per process, however many environments are
  // created.
  static const bool described = (describeVectors(), true);
  (void)described;

  std::unique_ptr<Env> env(new Env());
  env->allocator_ = std::move(options.allocator);
  // Lua keeps this raw pointer until lua_close, so allocator_ has to stay alive that long.
  Allocator* allocator = env->allocator_ ? env->allocator_.get() : &Allocator::heap();
  lua_State* L = lua_newstate(&Allocator::forward, allocator);
  if (!L) {
    engine::Debug::LogError("[luavm.Env] cannot create a Lua state: not enough memory");
    return nullptr;
  }
  // Set before anything can create a coroutine: Lua copies the main thread's extra space into each
  // new thread, which is how stateData works from any of them.
  env->stateData_.env = env.get();
  *static_cast<StateData**>(lua_getextraspace(L)) = &env->stateData_;
  lua_atpanic(L, panic);
  lua_setwarnf(L, warn, &warningBuffer());
  env->L_ = L;
  env->link_->L = L;
  env->link_->env = env.get();

  Env* raw = env.get();
  Result<> setup = protect(L, [raw](lua_State* S) {
    luaL_openlibs(S);
    // Lua's own searchers are preload, Lua files, C libraries and C roots: keep the last two apart.
    lua_getglobal(S, "package");
    lua_getfield(S, -1, "searchers");
    for (lua_Integer i = 3; i <= 4; ++i) {
      lua_rawgeti(S, -1, i);
      raw->nativeSearchers_.push_back(lua_tocfunction(S, -1));
      lua_pop(S, 1);
    }
    lua_pop(S, 2);
    raw->classTables_ = std::make_unique<ClassTables>(S);
    raw->stateData_.classTables = raw->classTables_.get();
    raw->stateData_.identityCache = raw->classTables_->identityCache();
  });
  if (!setup) {
    engine::Debug::LogError("[luavm.Env] cannot set up the Lua environment: {0}", setup.error());
    env->dispose();
    return nullptr;
  }
  // The lambda holds a raw pointer to the environment, so close() must remove this registration.
  // Until then keeper_ is 0, which means none.
  raw->keeper_ = engine::Resources::addUnusedAssetKeeper([raw](auto& keep) { raw->keepReferencedObjects(keep); });
  currentEnv = raw;
  return env;
}

Env::~Env() {
  if (callDepth_ > 0) {
    // Closing now would pull the state from under the Lua code that is running.
    engine::Debug::LogException("[luavm.Env] destroyed from inside a call into it");
    std::abort();
  }
  dispose();
}

Env* Env::current() { return currentEnv; }

void Env::dispose() {
  // The link goes dead first, so disposed() is already true while the closing still waits for a
  // running call. A second dispose() skips this and finds nothing left to close.
  if (link_->env) {
    link_->env = nullptr;
    if (currentEnv == this) currentEnv = nullptr;
  }
  if (callDepth_ > 0) {
    closePending_ = true;
    return;
  }
  close();
}

void Env::close() {
  closePending_ = false;
  if (keeper_) engine::Resources::removeUnusedAssetKeeper(std::exchange(keeper_, 0));
  if (!L_) return;
  // Finalizers run in here, so the class tables and loaders are released only afterwards; the
  // searcher closures point straight at the loaders.
  lua_close(L_);
  L_ = nullptr;
  link_->L = nullptr;
  classTables_.reset();
  loaders_.clear();
}

Result<> Env::doString(std::string_view code, std::string_view chunkName) {
  if (disposed()) return Result<>::failure("Lua environment was disposed");
  CallScope scope(*this);
  const int top = lua_gettop(L_);
  if (!lua_checkstack(L_, 2)) return Result<>::failure("stack overflow");
  // The handler sits at top + 1 and the chunk above it, which is why lua_pcall is given top + 1.
  // The error text is read before lua_settop drops it.
  lua_pushcfunction(L_, traceback);
  const std::string name(chunkName);
  // Text only: a string handed to the host is never run as a precompiled chunk.
  int status = luaL_loadbufferx(L_, code.data(), code.size(), name.c_str(), "t");
  if (status == LUA_OK) status = lua_pcall(L_, 0, 0, top + 1);
  Result<> result = status == LUA_OK ? Result<>() : Result<>::failure(errorText(L_, status));
  lua_settop(L_, top);
  return result;
}

Result<Value> Env::evaluate(std::string_view code, std::string_view chunkName) {
  if (disposed()) return Result<Value>::failure("Lua environment was disposed");
  CallScope scope(*this);
  const std::string name(chunkName);
  Value value;
  Result<> done = protect(L_, [&](lua_State* S) {
    // On failure the load message is on top of the stack, and lua_error raises that same value for
    // protect to return.
    if (luaL_loadbufferx(S, code.data(), code.size(), name.c_str(), "t") != LUA_OK) lua_error(S);
    lua_call(S, 0, 1);
    value = Value(Reference::at(S, -1));
  });
  if (!done) return Result<Value>::failure(done.error());
  return value;
}

int Env::searchLoader(lua_State* L) {
  const Loader& loader = *static_cast<const Loader*>(lua_touserdata(L, lua_upvalueindex(1)));
  const std::string name = luaL_checkstring(L, 1);
  std::optional<std::string> bytes;
  std::string error;
  bool failed = false;
  try {
    bytes = loader(name);
  } catch (const std::exception& e) {
    error = e.what();
    failed = true;
  }
  if (failed) return luaL_error(L, "error loading module '%s' from the host loader:\n\t%s", name.c_str(), error.c_str());
  // A searcher that returns a string lets require go on to the next one and show the text if none
  // succeeds; raising an error would end the search.
  if (!bytes) {
    lua_pushfstring(L, "no module '%s' in the host loader", name.c_str());
    return 1;
  }
  // The leading "@" makes Lua treat the name as a file name, so errors read "game.ui:1:" rather
  // than [string "game.ui"]:1:.
  const std::string chunkName = "@" + name;
  if (luaL_loadbufferx(L, bytes->data(), bytes->size(), chunkName.c_str(), nullptr) != LUA_OK) {
    return luaL_error(L, "error loading module '%s' from the host loader:\n\t%s", name.c_str(), lua_tostring(L, -1));
  }
  // require passes this second result on to the module's chunk as an extra argument.
  lua_pushstring(L, name.c_str());
  return 2;
}

void Env::addLoader(Loader loader) {
  if (disposed()) return;
  // Held by pointer so that its address stays the same when the vector grows; the closure below
  // keeps that address.
  loaders_.push_back(std::make_unique<Loader>(std::move(loader)));
  Loader* added = loaders_.back().get();
  // After package.preload and the loaders added before, ahead of the file searchers.
  const auto position = static_cast<lua_Integer>(1 + loaders_.size());
  Result<> done = protect(L_, [&](lua_State* S) {
    lua_getglobal(S, "package");
    if (lua_getfield(S, -1, "searchers") != LUA_TTABLE) luaL_error(S, "package.searchers is not a table");
    const int searchers = lua_gettop(S);
    // Moves from the top down so that no entry is overwritten before it is copied. For the first
    // loader position is 1 + 1 = 2, and the standard entries 4, 3 and 2 move to 5, 4 and 3.
    for (auto i = static_cast<lua_Integer>(lua_rawlen(S, searchers)); i >= position; --i) {
      lua_rawgeti(S, searchers, i);
      lua_rawseti(S, searchers, i + 1);
    }
    lua_pushlightuserdata(S, added);
    lua_pushcclosure(S, searchLoader, 1);
    lua_rawseti(S, searchers, position);
  });
  if (!done) engine::Debug::LogError("[luavm.Env] cannot add a module loader: {0}", done.error());
}

void Env::restrictModuleSearch() {
  if (disposed()) return;
  Result<> done = protect(L_, [this](lua_State* S) {
    lua_getglobal(S, "package");
    lua_pushliteral(S, "");
    lua_setfield(S, -2, "path");
    lua_pushliteral(S, "");
    lua_setfield(S, -2, "cpath");
    if (lua_getfield(S, -1, "searchers") != LUA_TTABLE) luaL_error(S, "package.searchers is not a table");
    const int searchers = lua_gettop(S);
    lua_Integer kept = 0;
    const auto count = static_cast<lua_Integer>(lua_rawlen(S, searchers));
    for (lua_Integer i = 1; i <= count; ++i) {
      lua_rawgeti(S, searchers, i);
      const lua_CFunction f = lua_tocfunction(S, -1);
      // Matches by function pointer, not by position, since added loaders shift the entries. With
      // one loader there are five: the first three stay, and slots 4 and 5 are cleared below.
      if (f && std::find(nativeSearchers_.begin(), nativeSearchers_.end(), f) != nativeSearchers_.end()) {
        lua_pop(S, 1);
        continue;
      }
      lua_rawseti(S, searchers, ++kept);
    }
    for (lua_Integer i = kept + 1; i <= count; ++i) {
      lua_pushnil(S);
      lua_rawseti(S, searchers, i);
    }
  });
  if (!done) engine::Debug::LogError("[luavm.Env] cannot restrict the module search: {0}", done.error());
}

void Env::tick() {
  if (disposed()) return;
  Result<> done = protect(L_, [](lua_State* S) { lua_gc(S, LUA_GCSTEP, 0); });
  if (!done) engine::Debug::LogError("[luavm.Env] collecting garbage failed: {0}", done.error());
}

// An asset that live Lua refers to is used: a full collection first, so that only userdata Lua can still
// reach keep theirs, then every engine object left in the identity cache is held through the unload.
void Env::keepReferencedObjects(std::vector<std::shared_ptr<engine::Object>>& keep) {
  if (disposed()) return;
  Result<> done = protect(L_, [&](lua_State* S) {
    lua_gc(S, LUA_GCCOLLECT);
    lua_rawgeti(S, LUA_REGISTRYINDEX, stateData_.identityCache);
    lua_pushnil(S);
    while (lua_next(S, -2)) {
      // Skips userdata without an engine record, handles that no longer resolve and objects no
      // shared_ptr owns.
      if (const EngineRecord* r = userdata::engineRecord(S, -1)) {
        if (engine::Object* object = engine::Object::resolve(r->handle)) {
          if (auto owned = object->weak_from_this().lock()) keep.push_back(std::move(owned));
        }
      }
      // Drops the value but leaves the key, which lua_next needs to continue.
      lua_pop(S, 1);
    }
  });
  if (!done) engine::Debug::LogError("[luavm.Env] collecting garbage before unloading assets failed: {0}", done.error());
}

// Works through the link alone, without touching the Lua state.
void Env::releaseCallbacks() { ++link_->epoch; }

size_t Env::memoryInUse() const {
  if (!L_) return 0;
  // Lua reports whole kilobytes and the remainder apart: 3 and 512 give 3 * 1024 + 512 = 3584
  // bytes.
  return static_cast<size_t>(lua_gc(L_, LUA_GCCOUNT)) * 1024 + static_cast<size_t>(lua_gc(L_, LUA_GCCOUNTB));
}

}  // namespace luavm
