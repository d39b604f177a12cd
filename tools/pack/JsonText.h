#pragma once

#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace pack {

// JSON files of a content project, parsed with errors that say where the text went wrong.
class JsonText {
 public:
  // False with `error` ("<reason> at line L, column C") when the text is not one JSON document.
  static bool Parse(std::string_view text, rapidjson::Document& document, std::string& error);
  static std::string String(const rapidjson::Value& value) {
    return {value.GetString(), value.GetStringLength()};
  }
};

}  // namespace pack
