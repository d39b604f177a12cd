/*
 * Exercises static calls that go by class and method name through JavaClass to C++ lambdas held in
 * a JavaRuntime, and the way failures come back as exception texts. The fixture defines one class
 * whose methods cover different argument types, results and failures, in a runtime that belongs to
 * the single test. The JavaHost and Permission tests work on process-wide state instead and reset
 * it themselves.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/android/JavaClass.h"
#include "platform/android/JavaHost.h"
#include "platform/android/JavaRuntime.h"
#include "platform/android/Permission.h"
#include "support/LogCapture.h"

namespace {

using android::JavaClass;
using android::JavaException;
using android::JavaRuntime;
using Text = std::optional<std::string>;

class JavaRuntimeTest : public ::testing::Test {
 protected:
  JavaRuntimeTest() {
    // The lambda's parameter and result types form the signature that a call must match. Both
    // std::string and Text count as String, but only Text can take or return null.
    runtime.defineClass("com.example.Tools")
        .define("Echo", [](std::string s) { return s; })
        .define("Add", [](int32_t a, int32_t b) { return a + b; })
        .define("Nothing", []() -> Text { return std::nullopt; })
        .define("Maybe", [](Text s) { return s ? "got " + *s : std::string("null"); })
        .define("Wide", [](int64_t v, double d, bool b) { return b ? static_cast<double>(v) + d : 0.0; })
        .define("Deny", []() -> Text { throw JavaException("java.lang.SecurityException: not allowed"); })
        .define("Broken", [] { throw std::runtime_error("boom"); });
  }

  // Makes a new JavaClass per call; definitions and call counts live in the runtime, so nothing is
  // lost between calls.
  JavaClass tools() { return JavaClass(runtime, "com.example.Tools"); }

  testsupport::LogCapture log;
  JavaRuntime runtime;
};

TEST_F(JavaRuntimeTest, CallsWithTypedArgumentsAndResults) {
  EXPECT_EQ(tools().callStatic<Text>("Echo", std::string("hi")).value(), "hi");
  EXPECT_EQ(tools().callStatic<int32_t>("Add", 2, 40).value(), 42);
  EXPECT_EQ(tools().callStatic<Text>("Nothing").value(), std::nullopt);
  EXPECT_EQ(tools().callStatic<Text>("Maybe", Text()).value(), "null");
  EXPECT_EQ(tools().callStatic<Text>("Maybe", "x").value(), "got x");
  // 2^40 is 1099511627776, too large for 32 bits, and a double holds it plus 0.5 exactly, so
  // EXPECT_EQ is fit for the comparison.
  EXPECT_EQ(tools().callStatic<double>("Wide", int64_t{1} << 40, 0.5, true).value(), 1099511627776.5);
  EXPECT_EQ(runtime.findClass("com.example.Tools")->calls("Add"), 1);
  // Successful calls, including those that return null, leave no log line.
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(JavaRuntimeTest, FailedCallsAreExceptionTextsWithALogLine) {
  struct Case {
    const char* what;
    android::JavaResult<Text> result;
    const char* exception;
  };
  // The calls run while this array is being built, so their log lines are already there when the
  // loop looks for them.
  const Case cases[] = {
      {"unknown class", JavaClass(runtime, "com.example.Missing").callStatic<Text>("Echo", "x"),
       "java.lang.ClassNotFoundException: com.example.Missing"},
      {"unknown method", tools().callStatic<Text>("Nope"),
       "java.lang.NoSuchMethodError: no static method com.example.Tools.Nope() returning String"},
      {"argument type", tools().callStatic<Text>("Echo", 7),
       "java.lang.NoSuchMethodError: no static method com.example.Tools.Echo(int) returning String"},
      {"argument count", tools().callStatic<Text>("Echo"), "java.lang.NoSuchMethodError"},
      {"null for a String parameter", tools().callStatic<Text>("Echo", Text()),
       "java.lang.NullPointerException: argument 1 is null"},
      {"thrown Java exception", tools().callStatic<Text>("Deny"), "java.lang.SecurityException: not allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.result);
    EXPECT_NE(c.result.exception().find(c.exception), std::string::npos) << c.result.exception();
    EXPECT_TRUE(log.containsError(c.exception));
  }
  // Declared result type is part of the signature, as in the Java layer.
  EXPECT_FALSE(tools().callStatic<Text>("Add", 1, 2));
  // An ordinary C++ exception does not pass through to the caller: its what() text becomes the
  // message of a java.lang.RuntimeException.
  const auto broken = tools().callStatic<void>("Broken");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.exception(), "java.lang.RuntimeException: boom");
  // The failure is only stored in the result until orThrow raises it again as a JavaException.
  EXPECT_THROW(tools().callStatic<Text>("Deny").orThrow(), JavaException);
}

TEST_F(JavaRuntimeTest, RedefiningAMethodScriptsIt) {
  // Replaces the fixture's Echo. The result type changes from std::string to Text, but calls for a
  // String still find it, because both have the same signature.
  runtime.defineClass("com.example.Tools").define("Echo", [](std::string) -> Text { return std::nullopt; });
  EXPECT_EQ(tools().callStatic<Text>("Echo", "x").value(), std::nullopt);
  runtime.findClass("com.example.Tools")->remove("Echo");
  EXPECT_FALSE(tools().callStatic<Text>("Echo", "x"));
  // The count stays readable after the method itself has been removed.
  EXPECT_EQ(runtime.findClass("com.example.Tools")->calls("Echo"), 1);  // the failed lookup is not a call
}

TEST(JavaHostTest, HostRuntimeHasTheExtensionAndResetsFresh) {
  // Without a runtime argument the class is looked up in the one JavaHost owns, which is why the
  // clipboard text shows up in JavaHost::extension() below.
  JavaClass extension(android::ExtensionActivity::kClassName);
  extension.callStatic<void>("CopyToClipboard", "kept").orThrow();
  EXPECT_EQ(android::JavaHost::extension().clipboard(), "kept");
  android::JavaHost::reset();
  EXPECT_EQ(android::JavaHost::extension().clipboard(), "");
  // Call counts start over along with the clipboard, and the extension class is installed again,
  // or findClass would have nothing to return.
  EXPECT_EQ(android::JavaHost::runtime().findClass(android::ExtensionActivity::kClassName)->calls("CopyToClipboard"), 0);
}

TEST(PermissionTest, RequestsAreAnsweredByTheUserSetting) {
  testsupport::LogCapture log;
  // Permission state is process-wide, so it is reset both before and after to keep other tests
  // apart from this one.
  android::Permission::reset();
  const std::string camera = "android.permission.CAMERA";
  EXPECT_FALSE(android::Permission::HasUserAuthorizedPermission(camera));
  // After a reset, with no answer function set, a request is granted.
  android::Permission::RequestUserPermission(camera);
  EXPECT_TRUE(android::Permission::HasUserAuthorizedPermission(camera));

  // The function gets the permission's name and decides the requests that follow; refusing one
  // leaves the earlier camera grant in place.
  android::Permission::setUserAnswer([](const std::string& p) { return p != "android.permission.RECORD_AUDIO"; });
  android::Permission::RequestUserPermission("android.permission.RECORD_AUDIO");
  EXPECT_FALSE(android::Permission::HasUserAuthorizedPermission("android.permission.RECORD_AUDIO"));
  EXPECT_TRUE(android::Permission::HasUserAuthorizedPermission(camera));

  EXPECT_FALSE(android::Permission::HasUserAuthorizedPermission(""));
  // An empty name is logged as an error and does not throw.
  android::Permission::RequestUserPermission("");
  EXPECT_TRUE(log.containsError("empty permission name"));
  android::Permission::reset();
}

}  // namespace
