/*
 * Publishes the shell's core classes to Lua. Functions whose signatures suit the binding are
 * registered directly, and the others go through the small adapters in the unnamed namespace.
 * Values bound to a getter are computed when the getter runs, while the Defines texts bound with
 * constant() are fixed at registration.
 */
#include "shell/core/lua_core.h"

#include <optional>

#include "platform/luavm/Waits.h"
#include "platform/luavm/Class.h"
#include "platform/luavm/Function.h"
#include "shell/core/CoroutineHelper.h"
#include "shell/core/Defines.h"
#include "shell/core/GamePrefs.h"
#include "shell/core/MyAppInfo.h"

namespace shell {
namespace {

// Anything that is not a routine gives none, as the helper's other failures do.
std::optional<engine::TaskHandle> run(engine::Wait routine) {
  // get_if gives null unless the wait holds a routine. The pointer can be moved out because
  // `routine` is this function's own parameter and is not used again.
  if (auto* r = std::get_if<std::shared_ptr<engine::Routine>>(&routine)) return CoroutineHelper::Run(std::move(*r));
  engine::Debug::LogError("[CoroutineHelper.Run] needs a routine (a table with MoveNext and Current)");
  return std::nullopt;
}

void yieldk(engine::Wait y, luavm::Function<void()> f) {
  // The lambda owns the Lua function, so it stays referenced for as long as the helper keeps the
  // callback.
  CoroutineHelper::Yieldk(std::move(y), [f = std::move(f)] { f(); });
}

void stopCoroutine(const engine::TaskHandle& c) { CoroutineHelper::StopCoroutine(c); }

const std::string& gatewayRoot() { return MyAppInfo::gatewayRoot; }
// Stored as given: resUrl appends the folder directly, so "x/" leads to "x/android2/" but "x" to
// "xandroid2/".
void setGatewayRoot(const std::string& root) { MyAppInfo::gatewayRoot = root; }
std::string channel() { return MyAppInfo::channelStr; }

std::string text(std::string_view v) { return std::string(v); }

}  // namespace

void registerCoreClasses() {
  luavm::Class<CoroutineHelper>("CoroutineHelper")
      .function<&run>("Run")
      .function<&yieldk>("Yieldk")
      .function<&stopCoroutine>("StopCoroutine")
      .function<&CoroutineHelper::StopAll>("StopAll")
      .function<&CoroutineHelper::Destroy>("Destroy");

  // data() and ResetForTests() are not registered, so scripts reach the record only through the
  // typed accessors.
  luavm::Class<GamePrefs>("GamePrefs")
      .function<&GamePrefs::Load>("Load")
      .function<&GamePrefs::Save>("Save")
      .function<&GamePrefs::GetInt>("GetInt")
      .function<&GamePrefs::SetInt>("SetInt")
      .function<&GamePrefs::SaveInt>("SaveInt")
      .function<&GamePrefs::GetString>("GetString")
      .function<&GamePrefs::SetString>("SetString")
      .function<&GamePrefs::SaveString>("SaveString");

  // Only gatewayRoot is given a setter; the other properties have a getter alone.
  luavm::Class<MyAppInfo>("MyAppInfo")
      .staticProperty<&gatewayRoot, &setGatewayRoot>("gatewayRoot")
      .staticProperty<&MyAppInfo::resUrl>("resUrl")
      .staticProperty<&channel>("channelStr")
      .staticProperty<&MyAppInfo::appVersion>("appVersion")
      .staticProperty<&MyAppInfo::appVersionCode>("appVersionCode")
      .staticProperty<&MyAppInfo::appStoreUrl>("appStoreUrl");

  luavm::Class<Defines>("Defines")
      .constant("LuaEntryFileName", text(Defines::LuaEntryFileName))
      .constant("LuaScriptFolderName", text(Defines::LuaScriptFolderName))
      .constant("BundleFolderName", text(Defines::BundleFolderName))
      .constant("ChecklistFileName", text(Defines::ChecklistFileName))
      .constant("BundleSourcePath", text(Defines::BundleSourcePath))
      .staticProperty<&Defines::PreferencesFilePath>("PreferencesFilePath")
      .staticProperty<&Defines::PersistentDataPathUrl>("PersistentDataPathUrl");
}

}  // namespace shell
