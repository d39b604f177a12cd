#pragma once

#include <string_view>

namespace http {

// How a request ended. Everything but Success is a failure, and the request's error text says more.
enum class Result {
  Pending,        // not finished yet
  Success,        // the whole body arrived with a status below 400 (or the local file was read)
  HttpError,      // the server answered with a status of 400 or more; the body is not content
  TransferError,  // no usable answer: connection, TLS, DNS, redirect, truncated body, missing local file
  TimedOut,       // the whole-request time-out passed, or the transfer stalled
  DataError,      // the answer could not be taken: byte limit exceeded, file write failed, receiver refused
  Aborted,        // abort() was called
};

std::string_view resultName(Result result);

}  // namespace http
