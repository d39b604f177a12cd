#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/android/JavaClassModel.h"
#include "platform/android/JavaResult.h"
#include "platform/android/JavaValue.h"

namespace android {

// The Java layer as the engine's bridge sees it: classes by their Java name, with static methods. Every
// failed call (unknown class, unknown method or signature, an exception thrown by the method) comes back
// as an exception text and writes an error line; nothing escapes as a C++ exception. Main thread only.
class JavaRuntime {
 public:
  // The class of that name, made empty on first use; defining methods on it makes them callable.
  JavaClassModel& defineClass(const std::string& name);
  JavaClassModel* findClass(std::string_view name);

  // Calls className.method(args) declared to return `result`; the value is what the method returned.
  JavaResult<JavaValue> callStatic(std::string_view className, std::string_view method, JavaType result,
                                   const std::vector<JavaValue>& args);

 private:
  std::map<std::string, std::unique_ptr<JavaClassModel>, std::less<>> classes_;
};

}  // namespace android
