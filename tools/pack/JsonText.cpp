/*
 * Parses JSON and turns the byte offset of a syntax error into a line and column that can be found
 * in an editor.
 */
#include "pack/JsonText.h"

#include <fmt/format.h>
#include <rapidjson/error/en.h>

#include <algorithm>

namespace pack {

bool JsonText::Parse(std::string_view text, rapidjson::Document& document, std::string& error) {
  // The iterative parser keeps its state on the heap, so deeply nested input cannot exhaust the
  // call stack.
  document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (!document.HasParseError()) return true;
  size_t offset = std::min(document.GetErrorOffset(), text.size());
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  error = fmt::format("{0} at line {1}, column {2}", rapidjson::GetParseError_En(document.GetParseError()),
                      line, column);
  return false;
}

}  // namespace pack
