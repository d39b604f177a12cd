#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/EnumNames.h"
#include "platform/luavm/Function.h"
#include "platform/luavm/Variant.h"

namespace shell {

struct SRGameOptionStruct;

// An option's current value: none for an action, else of the type its kind says.
using SRGameOptionValue = std::variant<std::monostate, float, double, int32_t, std::string, bool>;

// Lets Lua fill the debugger panel's options page: a Lua function, kept until Clear, adds the options
// each time the panel asks for them, so the page always shows the Lua state of that moment.
class SRGameOptions {
 public:
  enum class SRGameOptionsEnum : int32_t { Float = 0, Double = 1, Int = 2, String = 3, Bool = 4, Function = 5 };
  static constexpr auto kSRGameOptionsEnumNames = engine::enumNames<SRGameOptionsEnum>({{"Float", SRGameOptionsEnum::Float}, {"Double", SRGameOptionsEnum::Double}, {"Int", SRGameOptionsEnum::Int}, {"String", SRGameOptionsEnum::String}, {"Bool", SRGameOptionsEnum::Bool}, {"Function", SRGameOptionsEnum::Function}});
  using Callback = luavm::Function<void(std::string, SRGameOptionValue)>;
  using InitFunction = luavm::Function<void()>;
  using Option = std::shared_ptr<SRGameOptionStruct>;

  static void initAddFunctions(InitFunction luaFunction) { _initFunc = std::move(luaFunction); }
  // Throws std::invalid_argument (nothing added) when `value` does not convert by `optionEnum`.
  static void AddDebuggerOption(SRGameOptionsEnum optionEnum, const std::string& category, const std::string& name,
                                const std::optional<std::string>& value, Callback luaFunction, double minValue,
                                double maxValue, double increment);
  static const std::vector<Option>& GetSRGameOptionList();
  static void ClearSRGameOptionList() { _options.clear(); }
  static void Clear();

  // `text` as an option of `kind` holds it (a missing text is 0, false or ""; an action has none); throws
  // std::invalid_argument when it does not convert.
  static SRGameOptionValue convert(SRGameOptionsEnum kind, const std::optional<std::string>& text);

 private:
  static std::vector<Option> _options;
  static InitFunction _initFunc;
};

// One option of the options page.
struct SRGameOptionStruct {
  std::string category;
  std::string name;
  SRGameOptionValue value;
  double minValue = 0;
  double maxValue = 0;
  double increment = 0;
  SRGameOptions::SRGameOptionsEnum typeEnum = SRGameOptions::SRGameOptionsEnum::Float;
  SRGameOptions::Callback callback;

  // What the panel does when the user changes the option: store `v`, then call the option's Lua function
  // with (name, value).
  void change(SRGameOptionValue v);
};

}  // namespace shell
