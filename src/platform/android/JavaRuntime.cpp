/*
 * Carries a static call from a class name to a method body and turns each way it can fail into a
 * logged JavaResult failure. callStatic() finds the class, then the method, compares the
 * signature, counts the call and runs the body. Classes are held through pointers in the map, so a
 * JavaClassModel reference stays valid while further classes are defined.
 */
#include "platform/android/JavaRuntime.h"

#include <exception>

#include "platform/engine/Debug.h"

namespace android {
namespace {

// Describes the call as made, not the method as defined: an int and a null passed to T.f for a
// String read "T.f(int, String) returning String".
std::string signature(std::string_view className, std::string_view method, JavaType result,
                      const std::vector<JavaValue>& args) {
  std::string text = std::string(className) + "." + std::string(method) + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ", ";
    text += javaTypeName(args[i].type());
  }
  return text + ") returning " + std::string(javaTypeName(result));
}

// Types must be equal, with no widening: an int argument does not match a long parameter, and a
// method returning int is not found when long is asked for.
bool matches(const JavaClassModel::Method& m, JavaType result, const std::vector<JavaValue>& args) {
  if (m.result != result || m.parameters.size() != args.size()) return false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!args[i].fits(m.parameters[i])) return false;
  }
  return true;
}

JavaResult<JavaValue> failed(std::string_view className, std::string_view method, std::string exception) {
  engine::Debug::LogError("[JavaRuntime.CallStatic] {0}.{1} failed: {2}", className, method, exception);
  return JavaResult<JavaValue>::failure(std::move(exception));
}

}  // namespace

JavaClassModel& JavaRuntime::defineClass(const std::string& name) {
  auto& slot = classes_[name];
  if (!slot) slot = std::make_unique<JavaClassModel>(name);
  return *slot;
}

JavaClassModel* JavaRuntime::findClass(std::string_view name) {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second.get();
}

JavaResult<JavaValue> JavaRuntime::callStatic(std::string_view className, std::string_view method, JavaType result,
                                              const std::vector<JavaValue>& args) {
  JavaClassModel* cls = findClass(className);
  if (!cls) return failed(className, method, "java.lang.ClassNotFoundException: " + std::string(className));
  const JavaClassModel::Method* m = cls->find(method);
  if (!m || !matches(*m, result, args)) {
    return failed(className, method,
                  "java.lang.NoSuchMethodError: no static method " + signature(className, method, result, args));
  }
  // Counted before the body runs, so a body that reads its own count already sees this call.
  cls->countCall(method);
  // Copied: the body may redefine its own method.
  const auto body = m->body;
  std::string exception;
  try {
    return body(args);
  } catch (const JavaException& e) {
    // A JavaException already holds Java's text; other C++ exceptions get a RuntimeException
    // prefix below.
    exception = e.what();
  } catch (const std::exception& e) {
    exception = std::string("java.lang.RuntimeException: ") + e.what();
  }
  return failed(className, method, std::move(exception));
}

}  // namespace android
