#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Fixed names and folders of the shell and of the content layout. The folders that depend on the run
// (persistent storage, application package) are computed from the engine's settings on every read.
struct Defines {
  static constexpr std::string_view LuaEntryFileName = "auto_update";
  static constexpr std::string_view LuaScriptFolderName = "scripts";
  static constexpr std::string_view BundleFolderName = "bundle";
  static constexpr std::string_view ChecklistFileName = "checklist";
  static constexpr std::string_view PreferencesFileName = "preferences";
  // The gateway file at the gateway root, and the platform folders of the content server.
  static constexpr std::string_view GatewayFileName = "brightmoor_entrance.json";
  static constexpr std::string_view AndroidResFolder = "android2";
  static constexpr std::string_view IOSResFolder = "ios2";
  static constexpr std::string_view BundleSourcePath = "Assets/BundledRes";
  static constexpr char BundleNameSeparatorChar = '_';
  // The default pack rule ("/" with PackOneByOne) is a checklist record: XChecklist defines it.
  static constexpr std::string_view BundleDefaultPackRuleDirectory = "/";

  // Settings of the content build; the client never reads them at run time.
  static constexpr std::string_view SpriteAltasedImageSourcePath = "Assets/ArtRes/Images";
  static constexpr std::string_view BundledSceneSourcePath = "Assets/BundledRes/scene";
  static constexpr std::string_view BundledImageSourcePath = "Assets/BundledRes/imagev1";
  static constexpr std::string_view BundledSpriteAltasSourcePath = "Assets/BundledRes/spriteatlas";
  static constexpr std::string_view BundleMetaRecordFile = "Assets/Config/BundleMetaRecordFile.txt";
  static constexpr std::string_view BundleManualTagPrefix = "__";
  static constexpr std::string_view BundleFileSuffix = "";
  static constexpr std::string_view LuaByteCodeOutPath = "./build/luas";
  static const std::vector<std::string> LuaFileSearchPath;
  static const std::vector<std::string> BuildInSceneList;
  static const std::string AppleAppID;
  static const std::string ScriptKey;  // the 7-byte script scrambling key (a build setting)

  static std::string PersistentDataPath();
  static std::string StreamingAssetsPath();
  static std::string PreferencesFilePath();
  // "file://" + folder on Android, "file:///" + folder on iOS and macOS, else the folder itself.
  static std::string PersistentDataPathUrl();
};

}  // namespace shell
