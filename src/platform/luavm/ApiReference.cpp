/*
 * Turns the class descriptions held by the registry into a readable listing of what Lua can reach.
 * Each class is flattened into signature lines with optional notes, and one loop then writes those
 * lines either as Markdown bullets or as indented plain text, so both forms carry the same
 * entries. The globals come in from the caller. They can be gathered by comparing an environment's
 * global table with that of a fresh standard state. The class part reads only C++ descriptions and
 * touches no Lua state.
 */
#include "platform/luavm/ApiReference.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>
#include <lauxlib.h>
#include <lualib.h>

#include "platform/luavm/ClassRegistry.h"
#include "platform/luavm/Env.h"
#include "platform/luavm/EnvLink.h"

namespace luavm {

namespace {

// Any class type that is neither an engine object nor a value type gets Shared storage, even one
// that only groups static functions. Such a class has no constructors, members or metamethods, so
// it is reported as "static" rather than as a host object.
const char* storageText(const ClassInfo& info) {
  const bool noObjects = !info.constructors && info.members.empty() && info.metamethods.empty();
  if (info.storage == Storage::Shared && noObjects) return "static";
  switch (info.storage) {
    case Storage::Engine: return "engine object (nil once destroyed)";
    case Storage::Shared: return "host object";
    case Storage::Value: return "value (copied)";
    case Storage::None: break;
  }
  return "static";
}

std::string constantText(const Constant& c) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, bool>) return v ? "true" : "false";
        else if constexpr (std::is_same_v<V, std::string>) return "\"" + v + "\"";
        else return fmt::format("{}", v);
      },
      c);
}

// Both label functions may be null. With prefix "CS.A.f", parameter labels "number" and result
// label "string" this gives "CS.A.f(number): string"; an empty result label drops the colon part.
std::string call(const std::string& prefix, const Overload& o) {
  std::string text = prefix + "(" + (o.parameterLabels ? o.parameterLabels() : "") + ")";
  const std::string result = o.resultLabel ? o.resultLabel() : "";
  if (!result.empty()) text += ": " + result;
  return text;
}

// One entry: a signature and, where the binding has one, its note.
struct Line {
  std::string code;
  std::string note;
};

std::string noteOf(const ClassInfo& info, const std::string& member) {
  const auto found = info.notes.find(member);
  return found == info.notes.end() ? "" : found->second;
}

// The separator applies to functions only, so "obj" with ":" gives "obj:M(...)" while a property
// is still written "obj.p".
void addMembers(std::vector<Line>& lines, const ClassInfo& info, const MemberMap& members, const std::string& prefix,
                const std::string& separator) {
  for (const auto& [name, member] : members) {
    const std::string note = noteOf(info, name);
    if (member.property) {
      const std::string type = member.property->type ? member.property->type() : "any";
      lines.push_back({prefix + "." + name + ": " + type + (member.property->set ? "" : " (read-only)"), note});
    } else if (member.functions) {
      // One line per overload, each repeating the note, because notes are kept by member name and
      // not by signature.
      for (const Overload& o : member.functions->overloads()) lines.push_back({call(prefix + separator + name, o), note});
    }
  }
}

// Statics, members and metamethods come out in name order because they live in maps; enumerations
// and constants keep the order in which they were described.
std::vector<Line> linesOf(const ClassInfo& info) {
  const std::string cs = "CS." + info.name;
  std::vector<Line> lines;
  if (info.constructors) {
    for (const Overload& o : info.constructors->overloads()) {
      std::string text = call(cs, o);
      // The text cannot be empty here, since call() has at least added the brackets, so back() is
      // valid.
      if (text.back() == '?') text.pop_back();  // a constructor always gives its object
      lines.push_back({text, ""});
    }
  }
  addMembers(lines, info, info.statics, cs, ".");
  for (const auto& [name, values] : info.enumerations) {
    std::string text = cs + "." + name + " = {";
    // Values 0 and 1 named A and B in enumeration E of class X end up as "CS.X.E = {A = 0, B =
    // 1}".
    for (size_t i = 0; i < values.size(); ++i) {
      text += fmt::format("{}{} = {}", i ? ", " : "", values[i].first, values[i].second);
    }
    lines.push_back({text + "}", noteOf(info, name)});
  }
  for (const auto& [name, value] : info.constants) {
    lines.push_back({cs + "." + name + " = " + constantText(value), noteOf(info, name)});
  }
  addMembers(lines, info, info.members, "obj", ":");
  for (const auto& [name, set] : info.metamethods) {
    for (const Overload& o : set.functions->overloads()) lines.push_back({call(name, o), ""});
  }
  return lines;
}

// Lists the directly declared bases only; a base's own bases appear under that base's entry if it
// is described.
std::string baseNames(const ClassInfo& info) {
  std::string text;
  for (const Parent& p : info.parents) {
    text += (text.empty() ? "" : ", ") + ClassRegistry::instance().info(p.id).displayName();
  }
  return text;
}

}  // namespace

std::string apiReference(const std::vector<Global>& globals, bool markdown) {
  ClassRegistry& registry = ClassRegistry::instance();
  std::vector<const ClassInfo*> classes;
  // Id 0 is an unused slot, so the walk starts at 1. A class can have an id without ever being
  // described; its name is then empty and it is skipped.
  for (ClassId id = 1; id < registry.size(); ++id) {
    const ClassInfo& info = registry.info(id);
    if (!info.name.empty()) classes.push_back(&info);
  }
  std::sort(classes.begin(), classes.end(), [](auto* a, auto* b) { return a->name < b->name; });

  std::string out;
  if (markdown) {
    out +=
        "# The Lua API\n\n"
        "Every class, member and global that Lua content can reach, as `gameshell api --markdown` prints it from\n"
        "the binding's own descriptions (a test keeps this page equal to that output). `obj` stands for an object\n"
        "of the class: `obj:M(...)` is a method, `obj.p` a property. A type ending in `?` accepts or may be nil;\n"
        "`{T}` is a Lua array of T; properties marked read-only raise an error when assigned. How objects, lists,\n"
        "enumerations and callbacks cross the boundary: [lua-binding.md](lua-binding.md).\n";
  }
  for (const ClassInfo* info : classes) {
    const std::string bases = baseNames(*info);
    if (markdown) {
      out += "\n## CS." + info->name + "\n\n";
      if (!info->summary.empty()) out += info->summary + "\n\n";
      // The std::string is needed: storageText returns a plain pointer, and two character pointers
      // cannot be added.
      out += std::string("*") + storageText(*info) + (bases.empty() ? "" : "; inherits " + bases) + "*\n\n";
      for (const Line& line : linesOf(*info)) {
        out += "- `" + line.code + "`" + (line.note.empty() ? "" : ": " + line.note) + "\n";
      }
    } else {
      out += "CS." + info->name + " [" + storageText(*info) + (bases.empty() ? "" : "; inherits " + bases) + "]";
      out += (info->summary.empty() ? "" : " -- " + info->summary) + "\n";
      for (const Line& line : linesOf(*info)) out += "  " + line.code + (line.note.empty() ? "" : "  -- " + line.note) + "\n";
    }
  }
  out += markdown ? "\n## Globals\n\n" : "globals\n";
  for (const Global& g : globals) {
    if (markdown) out += "- `" + g.name + "` (" + g.type + ")" + (g.note.empty() ? "" : ": " + g.note) + "\n";
    else out += "  " + g.name + ": " + g.type + (g.note.empty() ? "" : "  -- " + g.note) + "\n";
  }
  return out;
}

// Compares by name only, so a standard global that the host has replaced is not listed. The notes
// are left empty for the caller to fill in.
std::vector<Global> hostGlobals(Env& env) {
  lua_State* plain = luaL_newstate();
  luaL_openlibs(plain);
  std::set<std::string> standard;
  lua_pushglobaltable(plain);
  lua_pushnil(plain);
  while (lua_next(plain, -2)) {
    // The type is tested before lua_tostring because that call converts a number key in place,
    // which would confuse the next lua_next.
    if (lua_type(plain, -2) == LUA_TSTRING) standard.insert(lua_tostring(plain, -2));
    lua_pop(plain, 1);
  }
  // The names were copied into the set, so nothing refers to this state once it is closed.
  lua_close(plain);

  lua_State* L = env.link()->L;
  std::vector<Global> globals;
  lua_pushglobaltable(L);
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    if (lua_type(L, -2) == LUA_TSTRING && !standard.count(lua_tostring(L, -2))) {
      globals.push_back({lua_tostring(L, -2), luaL_typename(L, -1), ""});
    }
    // Drops the value but keeps the key, which lua_next needs to continue.
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  // lua_next visits keys in no defined order, so sorting is what makes the result repeatable.
  std::sort(globals.begin(), globals.end(), [](const Global& a, const Global& b) { return a.name < b.name; });
  return globals;
}

}  // namespace luavm
