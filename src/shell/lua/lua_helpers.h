#pragma once

namespace shell {

// Describes ObjectsExporter, SRGameOptions and SRGameOptionStruct for Lua and registers the exporter by name.
void registerLuaHelperClasses();

}  // namespace shell
