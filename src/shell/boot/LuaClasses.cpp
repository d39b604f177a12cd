/*
 * Calls the registration function of each host module in one fixed sequence, the engine's classes
 * first and the boot's own last, so that a single call describes them all.
 */
#include "shell/boot/LuaClasses.h"

#include "platform/engine_lua/EngineClasses.h"
#include "platform/ui_lua/UiClasses.h"
#include "platform/tween/lua_tween.h"
#include "shell/assets/lua_assets.h"
#include "shell/boot/lua_boot.h"
#include "shell/core/lua_core.h"
#include "shell/fx/lua_fx.h"
#include "shell/kit/lua_kit.h"
#include "shell/sdk/lua_sdk.h"
#include "shell/net/lua_net.h"
#include "shell/lua/lua_bridges.h"
#include "shell/ui/lua_ui.h"
#include "shell/update/lua_update.h"

namespace shell {

void registerLuaClasses() {
  enginelua::describeEngineClasses();
  uilua::registerUiClasses();
  tween::registerTweenClasses();
  registerCoreClasses();
  registerKitClasses();
  registerAssetClasses();
  registerLuaBridgeClasses();
  // A different function from uilua::registerUiClasses above: without a qualifier the name is
  // looked up from namespace shell outwards.
  registerUiClasses();
  registerFxClasses();
  registerUpdateClasses();
  registerSdkClasses();
  registerNetClasses();
  registerBootClasses();
}

}  // namespace shell
