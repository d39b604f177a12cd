#pragma once

#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace engine {

// JSON that comes from outside the process (gateway, checklists, preferences, asset documents, scenario
// files). Parsing is iterative, so no nesting can overflow the stack, and nesting deeper than a limit is
// refused: no document this system reads needs more than a few levels.
class JsonText {
 public:
  static constexpr unsigned kMaxDepth = 64;

  // False with `error` ("<reason> at line L, column C") when the text is not one JSON document or nests
  // deeper than `maxDepth` objects and arrays.
  static bool Parse(std::string_view text, rapidjson::Document& document, std::string& error,
                    unsigned maxDepth = kMaxDepth);
  static std::string String(const rapidjson::Value& value) { return {value.GetString(), value.GetStringLength()}; }
};

}  // namespace engine
