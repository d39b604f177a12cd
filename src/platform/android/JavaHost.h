#pragma once

#include "platform/android/ExtensionActivity.h"
#include "platform/android/JavaRuntime.h"

namespace android {

// The process-wide Java layer of this host: the runtime that JavaClass handles call, made on first use
// with this host's classes installed (the device extension). Tests script it through runtime() and
// extension(), and start over with reset().
class JavaHost {
 public:
  static JavaRuntime& runtime();
  static ExtensionActivity& extension();
  // The engine's current activity, as bridge classes receive it: this host's extension activity.
  static JavaObject currentActivity();
  // A fresh runtime and extension; classes and handles taken before must not be used afterwards.
  static void reset();
};

}  // namespace android
