/*
 * Ties the message being written and the message being read to the connection: sendMsg hands over
 * the writer's finished frame, and loadMsg gives the oldest received message to the reader. Both
 * may be in use at once, so readingLast_ records which was used last, and beginStruct and
 * endStruct follow it. Failures come out as events queued on the connection, not as return values.
 */
#include "src/NetMsg.h"

#include "src/ConnectionMgr.h"

namespace networkdll {

NetMsg& NetMsg::instance() {
  static NetMsg* msg = new NetMsg(ConnectionMgr::instance());
  return *msg;
}

void NetMsg::misuse(const char* function, const std::string& what) {
  connection_.report(NETWORKDLL_MISUSE, std::string(function) + ": " + what);
}

void NetMsg::createNewMessage() {
  writer_.reset();
  readingLast_ = false;
}

void NetMsg::sendMsg() {
  if (int open = writer_.openStructs(); open > 0) {
    connection_.report(NETWORKDLL_SEND_REJECTED, "a message with " + std::to_string(open) +
                                                     " open structure(s) was not sent");
  } else if (int deepest = writer_.deepestStructs(); deepest > netwire::kMaxStructDepth) {
    // The server would end the connection over it.
    connection_.report(NETWORKDLL_SEND_REJECTED, "a message with structures nested " + std::to_string(deepest) +
                                                     " deep was not sent: the limit is " +
                                                     std::to_string(netwire::kMaxStructDepth));
  } else {
    connection_.send(writer_.finish());
  }
  // Runs after a refusal as well, so a rejected message is dropped and the next one starts empty.
  writer_.reset();
}

void NetMsg::loadMsg() {
  auto next = connection_.takeMessage();
  // With nothing waiting this becomes an empty message, so later reads fail as past its end
  // instead of seeing the previous message's values.
  loaded_ = next ? std::move(*next) : std::vector<uint8_t>{};
  reader_ = netwire::MessageReader(loaded_);
  readingLast_ = true;
  if (!next) misuse("NetMsg_loadMsg", "no message is waiting");
}

void NetMsg::releaseMsg() {
  readingLast_ = false;
  loaded_.clear();
  loaded_.shrink_to_fit();
  reader_ = netwire::MessageReader();
}

void NetMsg::beginStruct() {
  if (!readingLast_) writer_.beginStruct();
  else read("NetMsg_beginStruct", [](netwire::MessageReader& r) { return r.beginStruct(); });
}

void NetMsg::endStruct() {
  if (!readingLast_) {
    if (!writer_.endStruct()) misuse("NetMsg_endStruct", "no structure is open");
  } else {
    read("NetMsg_endStruct", [](netwire::MessageReader& r) { return r.endStruct(); });
  }
}

}  // namespace networkdll
