#include "shell/update/LuaGatewayAdapter.h"

#include <lauxlib.h>

#include <fmt/format.h>

#include <chrono>

#include <stdexcept>

#include "platform/engine/ProcessState.h"
#include "platform/engine/Debug.h"
#include "platform/http/Request.h"
#include "platform/luavm/CappedAllocator.h"
#include "platform/luavm/Env.h"
#include "platform/luavm/Protected.h"
#include "shell/update/ContentTrust.h"
#include "shell/update/GatewayAddress.h"
#include "shell/update/StepTask.h"

namespace shell {

engine::Task LuaGatewayAdapter::MakeRequest(int32_t timeout) { return _DoRequest(shared_from_this(), timeout); }

engine::Task LuaGatewayAdapter::_DoRequest(std::shared_ptr<LuaGatewayAdapter> self, int32_t timeout) {
  const std::string url = GatewayAddress::Make(kFileName);
  self->_has_error = false;
  auto request = GatewayAddress::Send(url, timeout);
  co_await engine::AsyncOperationPtr(request);

  engine::Debug::Log("LuaGatewayAdapter.MakeRequest: {0}", url);
  if (!request->succeeded()) {
    engine::Debug::Log("LuaGatewayAdapter.MakeRequest failed. {0}", request->error());
    request->release();
    self->_gatewayParams = {};
    self->_has_error = true;
    co_return;
  }
  engine::Debug::Log("www.text = {0}", request->text());
  // The chunk runs with the shell's rights: with a trusted key set, only a signed one runs.
  if (ContentTrust::Enabled()) {
    auto refusal = std::make_shared<std::string>();
    {
      StepTask check(ContentTrust::CheckDocument(url, std::string(kFileName), request->text(), timeout, true, refusal));
      if (!check.done()) co_await check.handle();
    }
    if (!refusal->empty()) {
      engine::Debug::LogError("LuaGatewayAdapter.MakeRequest refused the gateway chunk: {0}", *refusal);
      self->_gatewayParams = {};
      self->_has_error = true;
      co_return;
    }
  }
  std::string error;
  if (!self->Run(request->text(), error) && !error.empty()) {
    engine::Debug::LogError("LuaGatewayAdapter.MakeRequest Exception : {0}", error);
  }
}

namespace {

// The budget of a gateway chunk: it only builds a table, so this is plenty; a chunk that loops is stopped.
struct ChunkBudget {
  std::chrono::steady_clock::time_point deadline;
  // Counted down in steps of kHookEvery: 50,000,000 instructions allow 49,999 hook calls to pass,
  // and the 50,000th reaches 0 and stops the chunk.
  int64_t instructionsLeft = 0;
};
// A Lua hook gets no user data, so the running budget is passed to it through this pointer, one
// per thread.
thread_local ChunkBudget* activeBudget = nullptr;
constexpr int kHookEvery = 1000;

void countInstructions(lua_State* L, lua_Debug*) {
  ChunkBudget* budget = activeBudget;
  if (!budget) return;
  // After a stop the count is 0, so each later call takes it below zero and fails again, even when
  // it was the deadline that ran out first.
  budget->instructionsLeft -= kHookEvery;
  if (budget->instructionsLeft > 0 && std::chrono::steady_clock::now() <= budget->deadline) return;
  // From now on every instruction fails, so a pcall inside the chunk cannot swallow the stop: the error
  // comes back at the first instruction after it.
  budget->instructionsLeft = 0;
  lua_sethook(L, countInstructions, LUA_MASKCOUNT, 1);
  luaL_error(L, "the gateway chunk ran longer than its limit");
}

// Installs the instruction hook for the scope and puts back whatever hook was there.
class BudgetScope {
 public:
  // The old hook and budget are read in the initializer list, before the body replaces them.
  // Keeping the outer budget lets scopes nest: the inner one hands back to it when it ends.
  BudgetScope(lua_State* L, ChunkBudget& budget)
      : L_(L), oldHook_(lua_gethook(L)), oldMask_(lua_gethookmask(L)), oldCount_(lua_gethookcount(L)), outer_(activeBudget) {
    activeBudget = &budget;
    lua_sethook(L, countInstructions, LUA_MASKCOUNT, kHookEvery);
  }
  ~BudgetScope() {
    lua_sethook(L_, oldHook_, oldMask_, oldCount_);
    activeBudget = outer_;
  }
  BudgetScope(const BudgetScope&) = delete;
  BudgetScope& operator=(const BudgetScope&) = delete;

 private:
  lua_State* L_;
  lua_Hook oldHook_;
  int oldMask_;
  int oldCount_;
  ChunkBudget* outer_;
};

}  // namespace

bool LuaGatewayAdapter::Run(const std::string& text, std::string& error) {
  _gatewayParams = {};
  _has_error = true;
  luavm::Env* env = luavm::Env::current();
  if (!env) {
    error = "there is no Lua environment to run the gateway in";
    return false;
  }
  luavm::Env::CallScope scope(*env);
  luavm::Table params;
  ChunkBudget budget{std::chrono::steady_clock::now() + std::chrono::milliseconds(chunkTimeLimitMilliseconds),
                     chunkInstructionLimit};
  // Work inside one C function (string.rep of a gigabyte) runs no instruction for the hook to count: the
  // chunk's memory is capped, and the deadline is checked at each of its allocations as well.
  luavm::CappedAllocator memory(static_cast<size_t>(chunkMemoryLimitBytes), env->allocator());
  memory.setDeadline(budget.deadline);
  luavm::Result<> done = [&] {
    luavm::Allocator::Scope capped(env->state(), memory);
    return luavm::protect(env->state(), [&](lua_State* L) {
      // Mode "t": a precompiled chunk is refused before it runs.
      if (luaL_loadbufferx(L, text.data(), text.size(), "chunk", "t") != LUA_OK) lua_error(L);
      BudgetScope limit(L, budget);
      lua_call(L, 0, 1);
      if (lua_isnil(L, -1)) return;
      if (!lua_istable(L, -1))
        luavm::raise(L, fmt::format("the gateway chunk returned a {0}, not a table", luaL_typename(L, -1)));
      params = luavm::Table(luavm::Reference::at(L, -1));
    });
  }();
  if (!done) {
    // Lua says only "not enough memory" (or fails in its error handling) when a request was refused.
    using Refusal = luavm::CappedAllocator::Refusal;
    if (memory.refusal() == Refusal::Deadline) error = "the gateway chunk ran longer than its limit";
    else if (memory.refusal() == Refusal::Limit && done.error().find("not enough memory") != std::string::npos)
      error = fmt::format("the gateway chunk needed more than its memory limit of {0} bytes", chunkMemoryLimitBytes);
    else error = done.error();
    return false;
  }
  if (!params) return false;  // nil: a failed request without an error text
  _gatewayParams = std::move(params);
  _has_error = false;
  return true;
}

bool LuaGatewayAdapter::ContainsKey(const std::string& key) const {
  // A key set to false counts as present, since only nil means absent.
  return _gatewayParams && _gatewayParams.typeOf(key) != luavm::Type::Nil;
}

std::optional<std::vector<std::string>> LuaGatewayAdapter::GetStringListParam(const std::string& key) const {
  // Once the environment is gone there is no Lua state to read from, so this must come before
  // env() is used.
  if (!_gatewayParams.live()) return std::nullopt;
  luavm::Env* env = _gatewayParams.reference().env();
  std::optional<std::vector<std::string>> list;
  luavm::Result<> done = luavm::protect(env->state(), [&](lua_State* L) {
    _gatewayParams.reference().push(L);
    lua_pushlstring(L, key.data(), key.size());
    // The lookup may run a metamethod and fail, hence the protected call. Since the list is
    // created only after this test, a missing or non-table value gives nothing and an empty table
    // gives an empty list.
    if (lua_gettable(L, -2) != LUA_TTABLE) return;
    list.emplace();
    const lua_Integer n = luaL_len(L, -1);
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_geti(L, -1, i);
      size_t size = 0;
      // luaL_tolstring pushes the text above the element, so two values are popped per round,
      // after the text has been copied. {"a", 5, true} gives "a", "5" and "true".
      const char* element = luaL_tolstring(L, -1, &size);
      list->emplace_back(element, size);
      lua_pop(L, 2);
    }
  });
  if (!done) throw std::runtime_error(fmt::format("reading gateway list \"{0}\" failed: {1}", key, done.error()));
  return list;
}

int32_t LuaGatewayAdapter::GetIntParam(const std::string& key, int32_t /*defaultValue*/) const {
  std::optional<int32_t> value = _gatewayParams.get<int32_t>(key);
  // The 0 that resVersion() passes as default is never returned: a chunk without resVersion makes
  // that call throw.
  if (!value) throw std::runtime_error(fmt::format("gateway parameter \"{0}\" is missing or not an integer", key));
  return *value;
}

std::optional<std::string> LuaGatewayAdapter::GetStringParam(const std::string& key,
                                                             const std::optional<std::string>& /*defaultValue*/) const {
  return _gatewayParams.get<std::string>(key);
}

luavm::Value LuaGatewayAdapter::hotfix() const {
  std::optional<luavm::Value> value = _gatewayParams.get<luavm::Value>("hotfix");
  // A missing hotfix and one of another type, such as true, give the same empty value.
  if (!value || value->type() != luavm::Type::Function) return {};
  return *value;
}

namespace {
// The limits of the gateway chunk, as built.
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("update.LuaGatewayAdapter", engine::ProcessState::Stage::Shell, [] {
  LuaGatewayAdapter::chunkInstructionLimit = LuaGatewayAdapter::kChunkInstructionLimit;
  LuaGatewayAdapter::chunkTimeLimitMilliseconds = LuaGatewayAdapter::kChunkTimeLimitMilliseconds;
  LuaGatewayAdapter::chunkMemoryLimitBytes = LuaGatewayAdapter::kChunkMemoryLimitBytes;
});
}  // namespace

}  // namespace shell
