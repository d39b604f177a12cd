/*
 * Takes each Lua file through a fixed order of steps: read, compile as a check, derive the key,
 * refuse a key already taken, scramble, wrap as a stored file. Key and scrambling come from the
 * shell's own loader, so packer and loader share one implementation. A file that fails a step is
 * reported and skipped, and the rest go on.
 */
#include "pack/ScriptPacker.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/engine/Files.h"
#include "shell/lua/LuaFileLoader.h"

namespace pack {
namespace {

constexpr std::string_view kLuaExtension = ".lua";

// The compiler's message when the source does not compile, else nothing. Only compiles; nothing runs.
std::optional<std::string> compileError(const std::string& source, const std::string& chunkName) {
  std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), &lua_close);
  if (!state) return "cannot create a Lua state";
  // Mode "t" accepts source text only, so a precompiled chunk is refused as well.
  if (luaL_loadbufferx(state.get(), source.data(), source.size(), chunkName.c_str(), "t") == LUA_OK) {
    return std::nullopt;
  }
  // The text belongs to the Lua state; returning it copies it into a string before the state is
  // closed.
  const char* message = lua_tostring(state.get(), -1);
  return message ? message : "does not compile";
}

}  // namespace

// Cuts the last four characters without looking at them, so the caller tests the extension first;
// the minimum keeps a shorter path from wrapping the unsigned length.
std::string ScriptPacker::ModuleName(std::string_view relativePath) {
  std::string name(
      relativePath.substr(0, relativePath.size() - std::min(relativePath.size(), kLuaExtension.size())));
  std::replace(name.begin(), name.end(), '/', '.');
  return name;
}

std::string ScriptPacker::ScriptKey(std::string_view moduleName) { return shell::LuaFileLoader::ScriptKey(moduleName); }

void ScriptPacker::Scramble(std::string& bytes, std::string_view key) { shell::LuaFileLoader::Scramble(bytes, key); }

std::vector<PackedScript> ScriptPacker::Pack(const std::vector<SourceTree::Entry>& files,
                                             std::string_view key, std::vector<PackError>& errors) {
  // The ordered map both finds duplicate keys and gives the result its order.
  std::map<std::string, PackedScript> byKey;
  for (const auto& entry : files) {
    if (!entry.relative.ends_with(kLuaExtension)) continue;
    std::string file = entry.path.generic_string();
    auto source = engine::files::read(file);
    if (!source) {
      errors.push_back({file, "cannot be read"});
      continue;
    }
    if (auto error = compileError(*source, "@lua/" + entry.relative)) {
      errors.push_back({file, "is not valid Lua: " + *error});
      continue;
    }
    std::string moduleName = ModuleName(entry.relative);
    std::string name = ScriptKey(moduleName);
    if (auto it = byKey.find(name); it != byKey.end()) {
      errors.push_back({file, "is the same module as " + it->second.sourceFile +
                                  " (module names ignore case, and \"a.b\" is \"a/b\")"});
      continue;
    }
    // Compiling needs the plain source and the checksum must cover the stored bytes, so scrambling
    // sits between the two.
    Scramble(*source, key);
    byKey.emplace(name, PackedScript{moduleName, file, PackedFile(name, std::move(*source))});
  }
  std::vector<PackedScript> scripts;
  for (auto& [name, script] : byKey) scripts.push_back(std::move(script));
  return scripts;
}

}  // namespace pack
