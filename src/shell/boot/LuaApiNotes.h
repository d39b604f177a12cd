#pragma once

#include <map>
#include <string>

namespace shell {

// Gives every class that Lua reaches its line of purpose, and the members and globals whose use is easy
// to get wrong their notes, for `gameshell api` and docs/lua-api.md. Call after the classes are described.
void describeLuaApiNotes();

// Notes on the globals the boot sets, by name.
const std::map<std::string, std::string>& globalNotes();

}  // namespace shell
