/*
 * Ties a handle to the process-wide runtime, building that runtime if needed.
 */
#include "platform/android/JavaClass.h"

#include "platform/android/JavaHost.h"

namespace android {

JavaClass::JavaClass(std::string name) : runtime_(JavaHost::runtime()), name_(std::move(name)) {}

}  // namespace android
