/*
 * Names the bridge's types and works out which one a value carries, which the runtime uses for
 * matching signatures and for its error texts.
 */
#include "platform/android/JavaValue.h"

namespace android {

std::string_view javaTypeName(JavaType type) {
  switch (type) {
    case JavaType::Void: return "void";
    case JavaType::Boolean: return "boolean";
    case JavaType::Int: return "int";
    case JavaType::Long: return "long";
    case JavaType::Double: return "double";
    case JavaType::String: return "String";
    case JavaType::Object: return "Object";
  }
  return "?";
}

// The cases are positions in the variant v_, so reordering its alternatives breaks them. Null (0)
// and a string (5) both take the default.
JavaType JavaValue::type() const {
  switch (v_.index()) {
    case 1: return JavaType::Boolean;
    case 2: return JavaType::Int;
    case 3: return JavaType::Long;
    case 4: return JavaType::Double;
    case 6: return JavaType::Object;
    default: return JavaType::String;
  }
}

// Since null reports String, it does not fit an Object.
bool JavaValue::fits(JavaType type) const { return type == this->type(); }

}  // namespace android
