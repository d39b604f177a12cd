#pragma once

#include <stdexcept>
#include <string>

namespace android {

// A Java exception: thrown by a method of the model to stand for a throwing Java method, and by callers
// that let a failed call surface as an error (JavaResult::orThrow). The text is the exception as Java
// prints it ("java.lang.SecurityException: ...").
class JavaException : public std::runtime_error {
 public:
  explicit JavaException(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace android
