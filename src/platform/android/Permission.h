#pragma once

#include <functional>
#include <set>
#include <string>

namespace android {

// Android runtime permissions as the engine offers them: ask whether one is granted, ask the user for one.
// On this host the user's answer is a setting (granted unless a test says otherwise); grants last for the
// process. Main thread only.
class Permission {
 public:
  // The user's answer to a request for `permission`.
  using UserAnswer = std::function<bool(const std::string& permission)>;

  static bool HasUserAuthorizedPermission(const std::string& permission);
  // Shows the request; nothing comes back (the answer shows in HasUserAuthorizedPermission).
  static void RequestUserPermission(const std::string& permission);

  static void setUserAnswer(UserAnswer answer);
  // No grants, and the default answer.
  static void reset();

 private:
  static std::set<std::string, std::less<>>& granted();
  static UserAnswer& userAnswer();
};

}  // namespace android
