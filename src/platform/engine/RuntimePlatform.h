/*
 * Defines enumerations for the platform, the network connection and the language, with
 * compile-time tables that pair the enumerators of the first two with their text names.
 */
#pragma once

#include "platform/engine/EnumNames.h"

namespace engine {

// Values are implicit and count from 0 (Android) to 7 (LinuxEditor), so inserting an enumerator in
// the middle renumbers those after it.
enum class RuntimePlatform {
  Android,
  IPhonePlayer,
  OSXPlayer,
  WindowsPlayer,
  LinuxPlayer,
  OSXEditor,
  WindowsEditor,
  LinuxEditor,
};
// Rows are written by hand: a new enumerator needs its own row here to have a name.
inline constexpr auto kRuntimePlatformNames = enumNames<RuntimePlatform>({{"Android", RuntimePlatform::Android}, {"IPhonePlayer", RuntimePlatform::IPhonePlayer}, {"OSXPlayer", RuntimePlatform::OSXPlayer}, {"WindowsPlayer", RuntimePlatform::WindowsPlayer}, {"LinuxPlayer", RuntimePlatform::LinuxPlayer}, {"OSXEditor", RuntimePlatform::OSXEditor}, {"WindowsEditor", RuntimePlatform::WindowsEditor}, {"LinuxEditor", RuntimePlatform::LinuxEditor}});

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};
inline constexpr auto kNetworkReachabilityNames = enumNames<NetworkReachability>({{"NotReachable", NetworkReachability::NotReachable}, {"ReachableViaCarrierDataNetwork", NetworkReachability::ReachableViaCarrierDataNetwork}, {"ReachableViaLocalAreaNetwork", NetworkReachability::ReachableViaLocalAreaNetwork}});

// Unknown comes first and so is 0, which makes it the value of a zero-initialised SystemLanguage.
enum class SystemLanguage {
  Unknown,
  ChineseSimplified,
  ChineseTraditional,
  English,
  French,
  German,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Portuguese,
  Russian,
  Spanish,
  Thai,
  Turkish,
  Vietnamese,
};

}  // namespace engine
