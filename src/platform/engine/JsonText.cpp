/*
 * Turns JSON text into a RapidJSON document and explains a refusal with a line and column. Parse
 * has the reader send its events through DepthLimit, which hands them to the document and refuses
 * the one that opens a level too many. Populate takes over the finished tree only when the whole
 * parse succeeded. On failure the document is null and the error text is set; on success the error
 * string stays as the caller left it.
 */
#include "platform/engine/JsonText.h"

#include <fmt/format.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>

namespace engine {
namespace {

// Forwards the reader's events to the document and stops the parse when the nesting gets too deep.
class DepthLimit {
 public:
  DepthLimit(rapidjson::Document& document, unsigned maxDepth) : document_(document), maxDepth_(maxDepth) {}

  bool Null() { return document_.Null(); }
  bool Bool(bool b) { return document_.Bool(b); }
  bool Int(int i) { return document_.Int(i); }
  bool Uint(unsigned u) { return document_.Uint(u); }
  bool Int64(int64_t i) { return document_.Int64(i); }
  bool Uint64(uint64_t u) { return document_.Uint64(u); }
  bool Double(double d) { return document_.Double(d); }
  // The reader calls this only with its numbers-as-strings flag, which Parse does not set, but the
  // handler interface needs it to compile.
  bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return document_.RawNumber(s, n, copy); }
  bool String(const char* s, rapidjson::SizeType n, bool copy) { return document_.String(s, n, copy); }
  bool Key(const char* s, rapidjson::SizeType n, bool copy) { return document_.Key(s, n, copy); }
  bool StartObject() { return enter() && document_.StartObject(); }
  bool EndObject(rapidjson::SizeType n) { --depth_; return document_.EndObject(n); }
  bool StartArray() { return enter() && document_.StartArray(); }
  bool EndArray(rapidjson::SizeType n) { --depth_; return document_.EndArray(n); }

  bool tooDeep() const { return tooDeep_; }

 private:
  // Returning false makes the reader stop with a termination error. With a limit of 64, the 64th
  // nested bracket still passes and the 65th sets tooDeep_.
  bool enter() {
    if (++depth_ <= maxDepth_) return true;
    tooDeep_ = true;
    return false;
  }

  rapidjson::Document& document_;
  unsigned maxDepth_;
  unsigned depth_ = 0;
  bool tooDeep_ = false;
};

std::string where(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return fmt::format("line {0}, column {1}", line, column);
}

}  // namespace

bool JsonText::Parse(std::string_view text, rapidjson::Document& document, std::string& error, unsigned maxDepth) {
  rapidjson::MemoryStream bytes(text.data(), text.size());
  rapidjson::Reader reader;
  bool tooDeep = false;
  auto generate = [&](rapidjson::Document& target) {
    DepthLimit limit(target, maxDepth);
    reader.Parse<rapidjson::kParseIterativeFlag>(bytes, limit);
    tooDeep = limit.tooDeep();
    return !reader.HasParseError();
  };
  document.SetNull();
  document.Populate(generate);
  if (!reader.HasParseError()) {
    if (bytes.Tell() == text.size()) return true;
    // The reader takes a NUL byte for the end of the text; anything after it would go unread.
    document.SetNull();
    error = fmt::format("NUL byte in the document at {0}", where(text, bytes.Tell()));
    return false;
  }
  document.SetNull();
  // The reader's code for a handler that refused an event does not say why, so the flag supplies
  // the reason.
  if (tooDeep) {
    error = fmt::format("nested deeper than {0} levels at {1}", maxDepth, where(text, reader.GetErrorOffset()));
  } else {
    error = fmt::format("{0} at {1}", rapidjson::GetParseError_En(reader.GetParseErrorCode()),
                        where(text, reader.GetErrorOffset()));
  }
  return false;
}

}  // namespace engine
