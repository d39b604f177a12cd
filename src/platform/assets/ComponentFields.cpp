/*
 * Keeps one process-wide table from component type name to reader, which add fills and find
 * searches without building a string from the view.
 */
#include "platform/assets/ComponentFields.h"

#include <map>

namespace engine {
namespace {

// Constructed on first use, so a static initialiser elsewhere can already register a reader.
std::map<std::string, ComponentFields::Reader, std::less<>>& readers() {
  static std::map<std::string, ComponentFields::Reader, std::less<>> all;
  return all;
}

}  // namespace

void ComponentFields::add(std::string componentType, Reader reader) {
  readers()[std::move(componentType)] = std::move(reader);
}

const ComponentFields::Reader* ComponentFields::find(std::string_view componentType) {
  auto it = readers().find(componentType);
  return it == readers().end() ? nullptr : &it->second;
}

}  // namespace engine
