#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/android/JavaResult.h"
#include "platform/android/JavaRuntime.h"
#include "platform/android/JavaValue.h"

namespace android {

// A handle on a Java class by name, as the engine's Java bridge hands one out, for static calls:
//
//   android::JavaClass("com.example.Tools").callStatic<std::optional<std::string>>("Name", 42);
//
// R is void, bool, int32_t, int64_t, double or std::optional<std::string> (a String result may be null).
// The class is looked up at each call, so a handle is cheap and may be made for every call.
class JavaClass {
 public:
  // A class of the process-wide Java layer (JavaHost::runtime()).
  explicit JavaClass(std::string name);
  JavaClass(JavaRuntime& runtime, std::string name) : runtime_(runtime), name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  template <class R, class... A>
  JavaResult<R> callStatic(std::string_view method, const A&... args) const {
    static_assert(!std::is_same_v<R, std::string>, "a String result may be null: use std::optional<std::string>");
    JavaResult<JavaValue> r = runtime_.callStatic(name_, method, javaTypeOf<R>(), {JavaValue(args)...});
    if (!r) return JavaResult<R>::failure(r.exception());
    if constexpr (std::is_void_v<R>) {
      return {};
    } else if constexpr (std::is_same_v<R, std::optional<std::string>>) {
      const JavaValue& v = r.value();
      return v.isNull() ? R() : R(v.as<std::string>());
    } else {
      return r.value().template as<R>();
    }
  }

 private:
  JavaRuntime& runtime_;
  std::string name_;
};

}  // namespace android
