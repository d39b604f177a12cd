#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/engine/Debug.h"

namespace luavm {

// The outcome of a call into Lua: a value (nothing for Result<void>) or the error text with its traceback.
// Lua errors travel to the host as these values, never as exceptions.
template <class T = void>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  static Result failure(std::string error) { return Result(std::nullopt, std::move(error)); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T valueOr(T fallback) const& { return ok() ? *value_ : std::move(fallback); }

  // The value, or after logging the error (as an error line), the type's empty value.
  T orLog() && {
    if (ok()) return std::move(*value_);
    engine::Debug::LogError(error_);
    return T{};
  }

 private:
  Result(std::nullopt_t, std::string error) : error_(std::move(error)) {}
  std::optional<T> value_;
  std::string error_;
};

template <>
class Result<void> {
 public:
  Result() = default;
  static Result failure(std::string error) {
    Result r;
    r.failed_ = true;
    r.error_ = std::move(error);
    return r;
  }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

  // Logs the error, if any, as an error line; returns whether the call succeeded.
  bool orLog() const {
    if (failed_) engine::Debug::LogError(error_);
    return !failed_;
  }

 private:
  bool failed_ = false;
  std::string error_;
};

}  // namespace luavm
