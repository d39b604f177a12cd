#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/luavm/Table.h"

namespace shell {

// Reads the fields of a record that Lua passes as a table, key by key. A missing key reads as empty
// (or 0); a number where a text is expected reads as Lua writes it ("10"); any other type, a text where a
// number is expected, or a number that is not finite or does not fit, logs an error naming the operation
// and the key, and reads as empty. failed() then tells the caller that the record is not what Lua meant.
class LuaRecordReader {
 public:
  // `operation` names the caller in the log ("QuickSDKAPI.DoPay").
  LuaRecordReader(const luavm::Table& table, std::string operation);

  std::string text(std::string_view key) const;
  int32_t int32(std::string_view key) const;
  float float32(std::string_view key) const;

  // Whether the table was missing or a field could not be read.
  bool failed() const { return failed_; }

 private:
  bool present(std::string_view key, luavm::Type want) const;
  // Logs why the field is left empty.
  void refuse(std::string_view key, const std::string& why) const;

  const luavm::Table& table_;
  std::string operation_;
  bool usable_ = false;
  mutable bool failed_ = false;
};

}  // namespace shell
