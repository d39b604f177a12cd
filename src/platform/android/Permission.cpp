#include "platform/android/Permission.h"

#include <utility>

#include "platform/engine/Debug.h"
#include "platform/engine/ProcessState.h"

namespace android {

std::set<std::string, std::less<>>& Permission::granted() {
  static std::set<std::string, std::less<>> permissions;
  return permissions;
}

Permission::UserAnswer& Permission::userAnswer() {
  static UserAnswer answer;
  return answer;
}

bool Permission::HasUserAuthorizedPermission(const std::string& permission) {
  if (permission.empty()) {
    engine::Debug::LogError("[Permission.HasUserAuthorizedPermission] empty permission name");
    return false;
  }
  return granted().contains(permission);
}

void Permission::RequestUserPermission(const std::string& permission) {
  if (permission.empty()) {
    engine::Debug::LogError("[Permission.RequestUserPermission] empty permission name");
    return;
  }
  // An existing grant stands without asking again, even if the answer has since been changed to
  // refuse.
  if (granted().contains(permission)) return;
  const UserAnswer& answer = userAnswer();
  // With no answer set, the request is granted. A refusal is not stored, so the next request asks
  // again.
  if (!answer || answer(permission)) granted().insert(permission);
}

void Permission::setUserAnswer(UserAnswer answer) { userAnswer() = std::move(answer); }

void Permission::reset() {
  granted().clear();
  userAnswer() = nullptr;
}
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("android.Permission", engine::ProcessState::Stage::Platform, &Permission::reset);

}  // namespace android
