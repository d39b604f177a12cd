#pragma once

namespace shell {

// Describes the content update's classes for Lua (CS.XUpdater, CS.UpdaterHander, CS.JsonGatewayAdapter,
// CS.LuaGatewayAdapter, CS.HttpDownloadHelper). Call once before the Lua environment first uses them;
// calling again is harmless.
void registerUpdateClasses();

}  // namespace shell
