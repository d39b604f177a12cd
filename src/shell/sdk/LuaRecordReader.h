#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/luavm/Table.h"

namespace shell {

// Reads the fields of a record that Lua passes as a table, key by key. A missing key reads as empty
// (or 0); a number where a text is expected reads as Lua writes it ("10"); any other type, or a text
// where a number is expected, logs an error naming the operation and the key, and reads as empty.
class LuaRecordReader {
 public:
  // `operation` names the caller in the log ("QuickSDKAPI.DoPay").
  LuaRecordReader(const luavm::Table& table, std::string operation);

  std::string text(std::string_view key) const;
  int32_t int32(std::string_view key) const;
  float float32(std::string_view key) const;

 private:
  bool present(std::string_view key, luavm::Type want) const;

  const luavm::Table& table_;
  std::string operation_;
  bool usable_ = false;
};

}  // namespace shell
