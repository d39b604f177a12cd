#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/android/JavaException.h"

namespace android {

// What a static call gives back: a value of T, or the Java exception that ended the call (an unknown
// class or method, a signature mismatch, or an exception thrown by the method). A String result may also
// be null: T is then std::optional<std::string> and a null is std::nullopt.
template <class T>
class JavaResult {
 public:
  JavaResult(T value) : value_(std::move(value)) {}
  static JavaResult failure(std::string exception) {
    JavaResult r;
    r.exception_ = std::move(exception);
    return r;
  }

  bool ok() const { return !exception_; }
  explicit operator bool() const { return ok(); }
  const std::string& exception() const { return *exception_; }
  // The value; only when ok().
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  // The value, or the exception thrown as JavaException.
  T orThrow() && {
    if (exception_) throw JavaException(*exception_);
    return std::move(*value_);
  }

 private:
  JavaResult() = default;
  std::optional<T> value_;
  std::optional<std::string> exception_;
};

template <>
class JavaResult<void> {
 public:
  JavaResult() = default;
  static JavaResult failure(std::string exception) {
    JavaResult r;
    r.exception_ = std::move(exception);
    return r;
  }

  bool ok() const { return !exception_; }
  explicit operator bool() const { return ok(); }
  const std::string& exception() const { return *exception_; }
  void orThrow() && {
    if (exception_) throw JavaException(*exception_);
  }

 private:
  std::optional<std::string> exception_;
};

}  // namespace android
