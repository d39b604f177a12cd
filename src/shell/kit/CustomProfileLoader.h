#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Task.h"
#include "platform/engine/TaskRunner.h"

namespace engine {
class Sprite;
class Texture2D;
}  // namespace engine

namespace shell {

// Players' own profile pictures, by player id and picture version (texts from the Lua content): ready
// images in memory, JPEG files in persistent storage ("custom_profiles_small/<id>_<version>") that survive
// restarts, and the server, from which a picture is fetched when the cached version is not the wanted
// one. The component on the "Game" object runs the downloads as frame tasks.
//
// An id or version that is not a safe file-name part (empty, a path separator, "..", NUL, "_", longer
// than 64 bytes) is refused with an error line and never reaches the disk or the server. A download
// stops at kMaxDownloadBytes, and only PNG and JPEG whose pixels fit kMaxPixelBytes are decoded. Cached
// files are written atomically. Main thread only.
class CustomProfileLoader : public engine::TaskRunner {
 public:
  static constexpr uint64_t kMaxDownloadBytes = uint64_t{4} << 20;
  static constexpr uint64_t kMaxPixelBytes = uint64_t{16} << 20;  // 2048 x 2048
  static constexpr size_t kMaxNamePartBytes = 64;
  static constexpr int kDownloadTimeoutSeconds = 60;
  static constexpr int kMaxCachedDays = 30;

  static inline std::string smallProfilesFolderName = "custom_profiles_small";
  // The persistent storage folder joined with the folder name at first use; Lua may set it.
  static std::string smallProfilesPath();
  static void setSmallProfilesPath(std::string path);

  struct Avatar {
    std::shared_ptr<engine::Sprite> sprite;  // none when nothing of the id is at hand
    bool marchVersion = false;               // whether it is the wanted version
  };

  // The loader component of the object named "Game", added there when missing; none without that object.
  static CustomProfileLoader* _Instance();
  // The address pattern: "{0}" is the id, "{1}" the version (both percent-encoded).
  static void SetBaseUrl(std::string url);
  // The best picture at hand; starts a download when the cached version is not `ver`.
  static Avatar GetUserAvatar(const std::string& id, const std::string& ver);
  // Makes `texture` the cached version `ver` of the id: the id's older file is deleted.
  static bool _ReplaceLocalTexture(const engine::Texture2D& texture, const std::string& id, const std::string& ver);
  // Forgets the id in memory and on disk; a download in progress is discarded when it completes.
  static void ClearUserAvatar(const std::string& id);
  // Forgets the images and downloads and stops the downloads; the on-disk versions are kept.
  static void Clear();

  // Back to the state of a fresh process, the folder path and the on-disk versions included (a new run
  // in the same process, such as a test world).
  static void reset();

  static bool isSafeNamePart(std::string_view part);
  // Whether a download of the id is in progress.
  static bool isFetching(const std::string& id);
  // The cached version of the id, none when there is none.
  static std::optional<std::string> localVersion(const std::string& id);

 private:
  static std::map<std::string, std::string>& _GetLocalFileMap();
  static std::shared_ptr<engine::Sprite> _LoadPictureFromLocal(const std::string& id, const std::string& ver);
  static engine::Task _LoadPictureFromRemote(std::string id, std::string ver, uint64_t token);
  static std::string filePath(const std::string& id, const std::string& ver);
};

}  // namespace shell
