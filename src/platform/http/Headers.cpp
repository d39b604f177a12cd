/*
 * Keeps header fields in a list without merging repeats, so a name added twice stays twice and a
 * lookup scans to the first.
 */
#include "platform/http/Headers.h"

#include <algorithm>
#include <cctype>

namespace http {
namespace {

// The casts matter: std::tolower is undefined for negative char values.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

void Headers::add(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }

std::optional<std::string> Headers::find(std::string_view name) const {
  for (const auto& [fieldName, value] : fields_) {
    if (sameName(fieldName, name)) return value;
  }
  return std::nullopt;
}

}  // namespace http
