#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace android {

// The Java types that cross the bridge. A String may be null; the primitives may not. An Object is a
// handle on a Java instance the host hands out (the current activity), known by its class.
enum class JavaType { Void, Boolean, Int, Long, Double, String, Object };

struct JavaObject {
  std::string className;
  bool operator==(const JavaObject&) const = default;
};

std::string_view javaTypeName(JavaType type);

// One value crossing the bridge: null, or a boolean, int, long, double or String.
class JavaValue {
 public:
  JavaValue() = default;  // null
  JavaValue(bool v) : v_(v) {}
  JavaValue(int32_t v) : v_(v) {}
  JavaValue(int64_t v) : v_(v) {}
  JavaValue(double v) : v_(v) {}
  JavaValue(std::string v) : v_(std::move(v)) {}
  JavaValue(std::string_view v) : v_(std::string(v)) {}
  JavaValue(const char* v) : v_(std::string(v)) {}
  JavaValue(JavaObject v) : v_(std::move(v)) {}
  JavaValue(std::optional<std::string> v) {
    if (v) v_ = std::move(*v);
  }

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  // Whether the value can stand where `type` is declared (null stands for a String).
  bool fits(JavaType type) const;
  // The type the value carries; a null reports String, the only type it can be.
  JavaType type() const;

  template <class T>
  const T& as() const {
    return std::get<T>(v_);
  }

 private:
  std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, JavaObject> v_;
};

// The Java type of a C++ parameter or result type.
template <class T>
constexpr JavaType javaTypeOf() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_void_v<U>) return JavaType::Void;
  else if constexpr (std::is_same_v<U, bool>) return JavaType::Boolean;
  else if constexpr (std::is_same_v<U, int32_t>) return JavaType::Int;
  else if constexpr (std::is_same_v<U, int64_t>) return JavaType::Long;
  else if constexpr (std::is_same_v<U, double>) return JavaType::Double;
  else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::optional<std::string>>)
    return JavaType::String;
  else if constexpr (std::is_same_v<U, JavaObject>) return JavaType::Object;
  else static_assert(sizeof(U) == 0, "no Java type for this C++ type");
}

}  // namespace android
