#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/Message.h"

namespace networkdll {

class ConnectionMgr;

// The message object behind NetMsg_getInstance: one message being written and one loaded message being
// read. beginStruct and endStruct act on the message that the call before them worked on: a reply may be
// written while the request is still being read.
class NetMsg {
 public:
  explicit NetMsg(ConnectionMgr& connection) : connection_(connection) {}
  static NetMsg& instance();

  void createNewMessage();
  void sendMsg();
  void loadMsg();
  void releaseMsg();
  void beginStruct();
  void endStruct();
  int32_t currentMsgSize() const { return static_cast<int32_t>(writer_.valuesSize()); }
  int32_t msgSize() const { return static_cast<int32_t>(loaded_.size()); }

  netwire::MessageWriter& writer() {
    readingLast_ = false;
    return writer_;
  }
  // Reads through `read`, reporting a type mismatch as a misuse event named after `function`.
  template <class Read>
  auto read(const char* function, Read&& read) {
    readingLast_ = true;
    auto value = read(reader_);
    if (!reader_.error().empty()) misuse(function, reader_.error());
    return value;
  }

 private:
  void misuse(const char* function, const std::string& what);
  ConnectionMgr& connection_;
  netwire::MessageWriter writer_;
  std::vector<uint8_t> loaded_;
  netwire::MessageReader reader_;
  bool readingLast_ = false;
};

}  // namespace networkdll
