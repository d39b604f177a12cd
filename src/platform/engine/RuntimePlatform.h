/*
 * Plain enumerations naming the platform, the kind of network connection and the language; only
 * the connection kinds carry explicit numbers, so reordering the others changes their values.
 */
#pragma once

namespace engine {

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

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};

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
