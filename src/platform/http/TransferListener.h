#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/http/ResponseHead.h"
#include "platform/http/Result.h"

namespace http {

struct TransferOutcome {
  Result result = Result::Pending;
  std::string error;
  std::string body;  // the body kept in memory: the content, or the start of an error reply's body
  uint64_t downloadedBytes = 0;
  std::optional<uint32_t> fileChecksum;  // a file body: CRC-32 (as zlib computes it) of the whole file

  static TransferOutcome failure(Result result, std::string error) {
    TransferOutcome outcome;
    outcome.result = result;
    outcome.error = std::move(error);
    return outcome;
  }
};

// Hears from one transfer, on the client thread. A listener must not touch engine objects or Lua there:
// it hands what it hears on (to the main-thread queue, or to a waiting thread).
class TransferListener {
 public:
  virtual ~TransferListener() = default;
  // The final response's head, before any of its body; also when there is no body at all.
  virtual void onHead(ResponseHead head) = 0;
  virtual void onProgress(uint64_t downloadedBytes, std::optional<uint64_t> totalBytes) = 0;
  // A receiver chunk; the client must be told with Client::delivered() once it has been handed on.
  virtual void onChunk(std::string chunk) = 0;
  // Last call; not made when the transfer is cancelled.
  virtual void onDone(TransferOutcome outcome) = 0;
};

}  // namespace http
