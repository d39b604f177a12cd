/*
 * Turns kind masks and class ids into readable type names, with optionalLabel adding the mark for
 * nil.
 */
#include "platform/luavm/TypeLabel.h"

#include <utility>

namespace luavm {

std::string kindsLabel(Kinds kinds) {
  if ((kinds & kind::Any) == kind::Any) return "any";
  static constexpr std::pair<Kinds, const char*> names[] = {
      {kind::Boolean, "boolean"}, {kind::Number, "number"},     {kind::Integer, "integer"},
      {kind::Float, "number"},    {kind::String, "string"},     {kind::Table, "table"},
      {kind::Function, "function"}, {kind::Userdata, "userdata"}, {kind::LightUserdata, "lightuserdata"},
      {kind::Thread, "thread"},
  };
  std::string label;
  Kinds left = kinds & ~kind::Nil;
  for (const auto& [bits, name] : names) {
    // An entry needs all its bits; clearing them afterwards stops a later entry that shares any
    // from adding a second name.
    if ((left & bits) != bits) continue;
    left &= ~bits;
    if (!label.empty()) label += "|";
    label += name;
  }
  // Reached for nil alone or an empty mask, so neither gets a "?".
  if (label.empty()) return "nil";
  return (kinds & kind::Nil) ? optionalLabel(std::move(label)) : label;
}

std::string classLabel(ClassId id) { return ClassRegistry::instance().info(id).displayName(); }

std::string optionalLabel(std::string label) {
  // An empty label stays empty, and "a?" is not doubled.
  if (!label.empty() && label.back() != '?') label += '?';
  return label;
}

}  // namespace luavm
