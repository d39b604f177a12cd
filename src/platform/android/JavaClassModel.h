#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/android/JavaException.h"
#include "platform/android/JavaValue.h"

namespace android {

// One Java class of the model: its static methods, each with the signature it was defined with. A method
// is found by name, parameter types and result type, as the Java layer finds it, so a call with the wrong
// signature fails like a call of a missing method. Defining a name again replaces the method, which is
// how tests script the Java side (a method that returns null, that throws JavaException, ...).
class JavaClassModel {
 public:
  struct Method {
    std::vector<JavaType> parameters;
    JavaType result = JavaType::Void;
    std::function<JavaValue(const std::vector<JavaValue>&)> body;
  };

  explicit JavaClassModel(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // `body` is any callable over the Java types (bool, int32_t, int64_t, double, std::string or
  // std::optional<std::string> for a nullable String) returning one of them or void.
  template <class F>
  JavaClassModel& define(const std::string& method, F body) {
    return defineTyped(method, std::function(std::move(body)));
  }
  void remove(const std::string& method) { methods_.erase(method); }

  const Method* find(std::string_view method) const;
  // Calls made to a method so far (counted whether they succeed or not, once the signature matched).
  int calls(std::string_view method) const;
  void countCall(std::string_view method) { ++calls_[std::string(method)]; }

 private:
  template <class T>
  static T argument(const std::vector<JavaValue>& args, size_t index) {
    using U = std::remove_cvref_t<T>;
    const JavaValue& v = args[index];
    if constexpr (std::is_same_v<U, std::optional<std::string>>) {
      return v.isNull() ? std::nullopt : std::optional<std::string>(v.as<std::string>());
    } else if constexpr (std::is_same_v<U, std::string>) {
      if (v.isNull()) throw JavaException("java.lang.NullPointerException: argument " + std::to_string(index + 1) + " is null");
      return v.as<std::string>();
    } else {
      return v.as<U>();
    }
  }

  template <class R, class... A>
  JavaClassModel& defineTyped(const std::string& method, std::function<R(A...)> f) {
    Method m;
    m.parameters = {javaTypeOf<A>()...};
    m.result = javaTypeOf<R>();
    m.body = [f = std::move(f)](const std::vector<JavaValue>& args) -> JavaValue {
      return invoke(f, args, std::index_sequence_for<A...>{});
    };
    methods_[method] = std::move(m);
    return *this;
  }

  template <class R, class... A, size_t... I>
  static JavaValue invoke(const std::function<R(A...)>& f, const std::vector<JavaValue>& args,
                          std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      f(argument<A>(args, I)...);
      return {};
    } else {
      return JavaValue(f(argument<A>(args, I)...));
    }
  }

  std::string name_;
  std::map<std::string, Method, std::less<>> methods_;
  std::map<std::string, int, std::less<>> calls_;
};

}  // namespace android
