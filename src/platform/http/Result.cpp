/*
 * Maps each result to a fixed name with a switch that has no default; a value outside the
 * enumerators falls through to "Unknown".
 */
#include "platform/http/Result.h"

namespace http {

std::string_view resultName(Result result) {
  switch (result) {
    case Result::Pending: return "Pending";
    case Result::Success: return "Success";
    case Result::HttpError: return "HttpError";
    case Result::TransferError: return "TransferError";
    case Result::TimedOut: return "TimedOut";
    case Result::DataError: return "DataError";
    case Result::Aborted: return "Aborted";
  }
  return "Unknown";
}

}  // namespace http
