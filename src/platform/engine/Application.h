#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/RuntimePlatform.h"

namespace engine {

// The running application and the device it runs on. Every value is a setting of the run with a default
// for this host (the device's memory and language are read from the system), so tests and the command
// line can set them.
class Application {
 public:
  static RuntimePlatform platform();
  static void setPlatform(RuntimePlatform platform);
  static bool isEditor();
  static bool isMobilePlatform();

  // Frames per second the frame loop aims for; -1 or 0: as fast as possible.
  static int targetFrameRate();
  static void setTargetFrameRate(int fps);

  // Writable storage that survives updates; the folder of the installed package's content.
  static const std::string& persistentDataPath();
  static void setPersistentDataPath(std::string path);
  static const std::string& streamingAssetsPath();
  static void setStreamingAssetsPath(std::string path);

  static const std::string& version();
  static void setVersion(std::string version);
  static const std::string& identifier();
  static void setIdentifier(std::string identifier);
  static const std::string& deviceModel();
  static void setDeviceModel(std::string model);
  // Megabytes.
  static int systemMemorySize();
  static void setSystemMemorySize(int megabytes);
  static NetworkReachability internetReachability();
  static void setInternetReachability(NetworkReachability reachability);
  static SystemLanguage systemLanguage();
  static void setSystemLanguage(SystemLanguage language);

  // Asks the frame loop to stop after the current frame.
  static void Quit();
  static bool isQuitting();

  // Back to the defaults (engine reset).
  static void reset();
};

}  // namespace engine
