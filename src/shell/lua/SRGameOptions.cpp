#include "shell/lua/SRGameOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/engine/ProcessState.h"

namespace shell {

std::vector<SRGameOptions::Option> SRGameOptions::_options;
SRGameOptions::InitFunction SRGameOptions::_initFunc;

namespace {

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

template <class N>
N number(const std::string& text, const char* kind) {
  const std::string t = trimmed(text);
  N out{};
  const char* begin = t.data();
  if (!t.empty() && t[0] == '+') ++begin;
  auto [end, error] = std::from_chars(begin, t.data() + t.size(), out);
  if (t.empty() || error != std::errc() || end != t.data() + t.size())
    throw std::invalid_argument(fmt::format("\"{0}\" is not {1}", text, kind));
  return out;
}

bool boolean(const std::string& text) {
  std::string t = trimmed(text);
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (t == "true") return true;
  if (t == "false") return false;
  throw std::invalid_argument(fmt::format("\"{0}\" is not true or false", text));
}

}  // namespace

SRGameOptionValue SRGameOptions::convert(SRGameOptionsEnum kind, const std::optional<std::string>& text) {
  using K = SRGameOptionsEnum;
  switch (kind) {
    case K::Float: return text ? number<float>(*text, "a number") : 0.0f;
    case K::Double: return text ? number<double>(*text, "a number") : 0.0;
    case K::Int: return text ? number<int32_t>(*text, "a 32-bit integer") : int32_t{0};
    case K::Bool: return text ? boolean(*text) : false;
    case K::String: return text ? *text : std::string();
    default: return std::monostate{};
  }
}

void SRGameOptions::AddDebuggerOption(SRGameOptionsEnum optionEnum, const std::string& category,
                                      const std::string& name, const std::optional<std::string>& value,
                                      Callback luaFunction, double minValue, double maxValue, double increment) {
  auto option = std::make_shared<SRGameOptionStruct>();
  option->value = convert(optionEnum, value);
  option->category = category;
  option->name = name;
  option->minValue = minValue;
  option->maxValue = maxValue;
  option->increment = increment;
  option->typeEnum = optionEnum;
  option->callback = std::move(luaFunction);
  _options.push_back(std::move(option));
}

const std::vector<SRGameOptions::Option>& SRGameOptions::GetSRGameOptionList() {
  _options.clear();
  // Copied first: the fill function may call Clear, which lets go of the kept one.
  if (InitFunction fill = _initFunc) fill();
  return _options;
}

void SRGameOptions::Clear() {
  _initFunc = {};
  _options.clear();
}

void SRGameOptionStruct::change(SRGameOptionValue v) {
  value = std::move(v);
  // Copied first: the Lua function may rebuild the list, which drops this option.
  if (SRGameOptions::Callback call = callback) call(name, value);
}

namespace {
// The options and the fill function Lua installed.
[[maybe_unused]] const bool resetJoined =
    engine::ProcessState::join("lua.SRGameOptions", engine::ProcessState::Stage::Shell, &SRGameOptions::Clear);
}  // namespace

}  // namespace shell
