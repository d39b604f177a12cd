/*
 * Looks up methods and call counts without adding map entries, so an unknown name gives null or 0.
 */
#include "platform/android/JavaClassModel.h"

namespace android {

const JavaClassModel::Method* JavaClassModel::find(std::string_view method) const {
  auto it = methods_.find(method);
  return it == methods_.end() ? nullptr : &it->second;
}

int JavaClassModel::calls(std::string_view method) const {
  auto it = calls_.find(method);
  return it == calls_.end() ? 0 : it->second;
}

}  // namespace android
