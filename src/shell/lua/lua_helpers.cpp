#include "shell/lua/lua_helpers.h"

#include "platform/engine_lua/ComponentClass.h"
#include "platform/luavm/Class.h"
#include "shell/lua/LuaHelperComponents.h"
#include "shell/lua/ObjectsExporter.h"
#include "shell/lua/SRGameOptions.h"

namespace shell {
namespace {

using Kind = SRGameOptions::SRGameOptionsEnum;

const std::vector<engine::Ref<engine::Object>>& monos(ObjectsExporter& e) { return e.getMonos(); }
void setMonos(ObjectsExporter& e, const std::vector<engine::Ref<engine::Object>>& refs) { e.setMonos(refs); }

SRGameOptionValue optionValue(const SRGameOptionStruct& o) { return o.value; }
// A number from Lua takes the option's own number type.
void setOptionValue(SRGameOptionStruct& o, const SRGameOptionValue& v) {
  auto asNumber = [&v]() -> std::optional<double> {
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* i = std::get_if<int32_t>(&v)) return *i;
    return std::nullopt;
  };
  const auto n = asNumber();
  if (n && o.typeEnum == Kind::Double) o.value = *n;
  else if (n && o.typeEnum == Kind::Float) o.value = static_cast<float>(*n);
  else if (n && o.typeEnum == Kind::Int) o.value = static_cast<int32_t>(*n);
  else o.value = v;
}

const std::vector<SRGameOptions::Option>& optionList() { return SRGameOptions::GetSRGameOptionList(); }

}  // namespace

void registerLuaHelperClasses() {
  registerLuaHelperComponents();

  enginelua::component<ObjectsExporter>()
      .method<&ObjectsExporter::Get>("Get")
      .method<&ObjectsExporter::HasKey>("HasKey")
      .property<&ObjectsExporter::Length>("Length")
      .method<&ObjectsExporter::ExportToLuaTable>("ExportToLuaTable")
      .method<&ObjectsExporter::SaveCache>("SaveCache")
      .method<&ObjectsExporter::GetCache>("GetCache")
      .property<&ObjectsExporter::names>("names")
      .property<&monos, &setMonos>("monos")
      .property<&ObjectsExporter::isDestroyed>("isDestroyed");

  luavm::Class<SRGameOptionStruct>("SRGameOptionStruct")
      .constructor<>()
      .property<&SRGameOptionStruct::category>("category")
      .property<&SRGameOptionStruct::name>("name")
      .property<&optionValue, &setOptionValue>("value")
      .property<&SRGameOptionStruct::minValue>("minValue")
      .property<&SRGameOptionStruct::maxValue>("maxValue")
      .property<&SRGameOptionStruct::increment>("increment")
      .property<&SRGameOptionStruct::typeEnum>("typeEnum")
      .property<&SRGameOptionStruct::callback>("callback");

  luavm::Class<SRGameOptions>("SRGameOptions")
      .function<&SRGameOptions::initAddFunctions>("initAddFunctions")
      .function<&SRGameOptions::AddDebuggerOption>("AddDebuggerOption")
      .function<&optionList>("GetSRGameOptionList")
      .function<&SRGameOptions::ClearSRGameOptionList>("ClearSRGameOptionList")
      .function<&SRGameOptions::Clear>("Clear")
      .enumeration("SRGameOptionsEnum", SRGameOptions::kSRGameOptionsEnumNames);
}

}  // namespace shell
