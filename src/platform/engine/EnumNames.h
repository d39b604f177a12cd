#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// One value of an enumeration with the name that documents and Lua give it.
template <class E>
struct EnumName {
  const char* name;
  E value;
};

// The names of an enumeration's values, kept beside the enumeration so that the document readers and
// the Lua binding spell them alike:
//
//   inline constexpr auto kRenderModeNames = engine::enumNames<RenderMode>(
//       {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay}, {"WorldSpace", RenderMode::WorldSpace}});
template <class E, size_t N>
using EnumNames = std::array<EnumName<E>, N>;

template <class E, size_t N>
constexpr EnumNames<E, N> enumNames(const EnumName<E> (&entries)[N]) {
  return std::to_array(entries);
}

// The value named exactly `name`; none for a name that is not in the table.
template <class E, size_t N>
constexpr std::optional<E> enumValue(const EnumNames<E, N>& names, std::string_view name) {
  for (const auto& entry : names) {
    if (name == entry.name) return entry.value;
  }
  return std::nullopt;
}

// The name of `value`; none for a value that has no name.
template <class E, size_t N>
constexpr std::optional<std::string_view> enumName(const EnumNames<E, N>& names, E value) {
  for (const auto& entry : names) {
    if (entry.value == value) return std::string_view(entry.name);
  }
  return std::nullopt;
}

// "A, B, C": the names in order, for messages that say what a field may be.
template <class E, size_t N>
std::string enumNameList(const EnumNames<E, N>& names) {
  std::string out;
  for (const auto& entry : names) {
    if (!out.empty()) out += ", ";
    out += entry.name;
  }
  return out;
}

}  // namespace engine
