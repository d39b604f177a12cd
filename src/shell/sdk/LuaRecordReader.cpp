/*
 * Turns named fields of a Lua table into C++ texts and numbers. The constructor settles once
 * whether the table can be read; after that each typed read asks present() about the key, then
 * checks the value itself. A missing key gives an empty value without failing, while a refused one
 * passes through refuse(), which sets a flag that stays set for the reader's life.
 */
#include "shell/sdk/LuaRecordReader.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "platform/engine/Debug.h"

namespace shell {
namespace {

const char* typeName(luavm::Type type) {
  switch (type) {
    case luavm::Type::Nil: return "nil";
    case luavm::Type::Boolean: return "a boolean";
    case luavm::Type::Number: return "a number";
    case luavm::Type::String: return "a text";
    case luavm::Type::Table: return "a table";
    case luavm::Type::Function: return "a function";
    case luavm::Type::Userdata:
    case luavm::Type::LightUserdata: return "a userdata";
    case luavm::Type::Thread: return "a thread";
  }
  return "?";
}

}  // namespace

// The reader keeps a reference, so the table must outlive it. An unusable table fails the reader
// at once, and later reads then return empty without logging again.
LuaRecordReader::LuaRecordReader(const luavm::Table& table, std::string operation)
    : table_(table), operation_(std::move(operation)) {
  if (!table_) engine::Debug::LogError("[{0}] no table was given; every field is empty", operation_);
  else if (!table_.live()) engine::Debug::LogError("[{0}] the table belongs to a Lua run that has ended", operation_);
  else usable_ = true;
  failed_ = !usable_;
}

void LuaRecordReader::refuse(std::string_view key, const std::string& why) const {
  engine::Debug::LogError("[{0}] key \"{1}\" holds {2}; it is left empty", operation_, key, why);
  failed_ = true;
}

bool LuaRecordReader::present(std::string_view key, luavm::Type want) const {
  if (!usable_) return false;
  const luavm::Type type = table_.typeOf(key);
  if (type == luavm::Type::Nil) return false;
  // The leniency goes one way: the number 10 can be read as a text, but the text "10" is refused
  // as a number.
  const bool fits = type == want || (want == luavm::Type::String && type == luavm::Type::Number);
  if (!fits) refuse(key, fmt::format("{0}, not {1}", typeName(type), want == luavm::Type::String ? "a text" : "a number"));
  return fits;
}

std::string LuaRecordReader::text(std::string_view key) const {
  if (!present(key, luavm::Type::String)) return {};
  if (table_.typeOf(key) == luavm::Type::Number) {
    // Lua would write these as "nan" or "inf", which no record field means.
    const double v = table_.get<double>(key).value_or(0);
    if (!std::isfinite(v)) {
      refuse(key, fmt::format("{0}, not a finite number", v));
      return {};
    }
  }
  return table_.get<std::string>(key).value_or(std::string());
}

int32_t LuaRecordReader::int32(std::string_view key) const {
  if (!present(key, luavm::Type::Number)) return 0;
  const double v = table_.get<double>(key).value_or(0);
  // NaN differs from its own floor, so the first test catches it, as it does 2.5; infinity passes
  // that test and falls to the range check. Casting an out-of-range double would be undefined.
  if (std::floor(v) != v || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    refuse(key, fmt::format("{0}, not a 32-bit whole number", v));
    return 0;
  }
  return static_cast<int32_t>(v);
}

float LuaRecordReader::float32(std::string_view key) const {
  if (!present(key, luavm::Type::Number)) return 0;
  const double v = table_.get<double>(key).value_or(0);
  // A value such as 1e39 is finite as a double but beyond a float. Lost precision is accepted: 0.1
  // simply becomes the nearest float.
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
    refuse(key, fmt::format("{0}, not a 32-bit number", v));
    return 0;
  }
  return static_cast<float>(v);
}

}  // namespace shell
