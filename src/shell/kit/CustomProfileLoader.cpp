/*
 * Answers a picture request from the sprite map first, then from the id's file on disk, and starts
 * a download when the recorded version is not the wanted one. The static State ties these
 * together: sprites by id, versions by id as found in the folder, and the running downloads with
 * their tokens. A finished download puts its sprite in memory, then rewrites the file and the
 * version entry, so a later request finds a match. Sprites carry no version of their own, so a
 * match is judged by the version map.
 */
#include "shell/kit/CustomProfileLoader.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "platform/assets/ImageDecoder.h"
#include "platform/assets/JpegEncoder.h"
#include "platform/assets/Sprite.h"
#include "platform/assets/Texture2D.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ProcessState.h"
#include "platform/http/Request.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// Downloaded pictures are encoded again for the disk, so a cached file does not hold the bytes the
// server sent.
constexpr int kQuality = 75;

struct State {
  std::optional<std::string> path;
  std::map<std::string, std::shared_ptr<engine::Sprite>> idSpriteMap;
  // None until the folder has been scanned; an empty map means it was scanned and holds nothing
  // usable.
  std::optional<std::map<std::string, std::string>> localFileVersionMap;
  // Ids being fetched, each with the token of its download: a download that completes after a Clear
  // (or a ClearUserAvatar) and a fresh request for the same id finds another token and is discarded.
  std::map<std::string, uint64_t> remoteFetchingProfiles;
  // Clear leaves the counter alone, so a download from before a Clear cannot share its token with
  // a later one.
  uint64_t nextToken = 1;
  std::string remoteBaseUrl;
};

State& state() {
  static State s;
  return s;
}

// A null `ver` checks the id alone, for callers that have no version.
bool checkNames(const char* operation, const std::string& id, const std::string* ver) {
  if (CustomProfileLoader::isSafeNamePart(id) && (!ver || CustomProfileLoader::isSafeNamePart(*ver))) return true;
  engine::Debug::LogError("[CustomProfileLoader.{0}] refused id \"{1}\" / version \"{2}\": each must be 1 to {3} "
                          "bytes without \"_\", a path separator, \"..\" or NUL",
                          operation, id, ver ? *ver : std::string(), CustomProfileLoader::kMaxNamePartBytes);
  return false;
}

// A file that is already gone is no error for fs::remove, so only real failures are logged.
void removeFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) engine::Debug::LogError("[CustomProfileLoader] cannot delete {0}: {1}", path, ec.message());
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: "a é" gives
// "a%20%C3%A9". The unsigned char keeps bytes from 0x80 up at two hexadecimal digits.
std::string percentEncoded(std::string_view part) {
  std::string out;
  for (unsigned char c : part) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '~')
      out.push_back(static_cast<char>(c));
    else
      fmt::format_to(std::back_inserter(out), "%{0:02X}", c);
  }
  return out;
}

// Ends a download's entry in the download set however its task ends: completed, or stopped with its
// runner (the "Game" object destroyed), which would otherwise leave the id marked as fetching for good.
struct FetchEntry {
  std::string id;
  uint64_t token;
  // Whether the entry is still this download's (not cleared, not taken by a newer one).
  bool current() const {
    // The token is compared as well as the id: after a Clear and a new request the entry may hold
    // 2 while this download holds 1, which makes this one outdated.
    auto it = state().remoteFetchingProfiles.find(id);
    return it != state().remoteFetchingProfiles.end() && it->second == token;
  }
  // Erasing without the check would remove the mark of a newer download of the same id.
  ~FetchEntry() {
    if (current()) state().remoteFetchingProfiles.erase(id);
  }
};

// The rectangle covers the whole texture and is computed first, because the pointer is moved away
// in the next statement.
std::shared_ptr<engine::Sprite> spriteOf(std::shared_ptr<engine::Texture2D> texture, const std::string& id) {
  engine::Sprite::Rect rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return std::make_shared<engine::Sprite>(id, std::move(texture), rect, glm::vec2(0.0f));
}

std::shared_ptr<engine::Texture2D> decodePicture(std::string_view bytes, const std::string& id, std::string* error) {
  auto image = engine::ImageDecoder::decode(bytes, error, CustomProfileLoader::kMaxPixelBytes);
  if (!image) return nullptr;
  return std::make_shared<engine::Texture2D>(id, std::move(*image));
}

}  // namespace

// The joined path is kept, so a later change of smallProfilesFolderName has no effect until reset.
std::string CustomProfileLoader::smallProfilesPath() {
  State& s = state();
  if (!s.path) s.path = engine::files::join(engine::Application::persistentDataPath(), smallProfilesFolderName);
  return *s.path;
}

// Belongs before the first lookup: the folder is scanned once, and the version map is not rebuilt
// here.
void CustomProfileLoader::setSmallProfilesPath(std::string path) { state().path = std::move(path); }

// "_" is refused because it separates id from version in the file name; with it inside an id, the
// scan would cut the name at the wrong place.
bool CustomProfileLoader::isSafeNamePart(std::string_view part) {
  return engine::files::isSafeFileName(part) && part.size() <= kMaxNamePartBytes &&
         part.find('_') == std::string_view::npos;
}

bool CustomProfileLoader::isFetching(const std::string& id) { return state().remoteFetchingProfiles.contains(id); }

std::optional<std::string> CustomProfileLoader::localVersion(const std::string& id) {
  auto& map = _GetLocalFileMap();
  auto it = map.find(id);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

std::string CustomProfileLoader::filePath(const std::string& id, const std::string& ver) {
  return fmt::format("{0}/{1}_{2}", smallProfilesPath(), id, ver);
}

CustomProfileLoader* CustomProfileLoader::_Instance() {
  engine::GameObject* game = engine::GameObject::Find("Game");
  if (!game) return nullptr;
  if (auto* loader = game->GetComponent<CustomProfileLoader>()) return loader;
  return game->AddComponent<CustomProfileLoader>();
}

void CustomProfileLoader::SetBaseUrl(std::string url) { state().remoteBaseUrl = std::move(url); }

// Scans the folder at the first call and tidies it on the way; later calls return the same map.
// Callers change the map together with the files, since nothing scans again before reset.
std::map<std::string, std::string>& CustomProfileLoader::_GetLocalFileMap() {
  State& s = state();
  if (s.localFileVersionMap) return *s.localFileVersionMap;
  // The map exists before the scan starts, so a folder that cannot be read counts as empty and is
  // not tried again at each call.
  s.localFileVersionMap.emplace();
  auto& map = *s.localFileVersionMap;
  const std::string folder = smallProfilesPath();
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::map<std::string, int64_t> modified;  // of the file kept for each id
  const auto now = std::chrono::system_clock::now();
  const auto maxAge = std::chrono::hours(24 * kMaxCachedDays);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    // A separate error code keeps one unreadable entry from ending the loop, which stops on `ec`.
    if (!it->is_regular_file(typeError)) continue;
    const std::string path = it->path().string();
    const std::string name = it->path().filename().string();
    // Cut at the first "_": "17_3" gives id "17" and version "3", while "17_3_x" gives version
    // "3_x", which is refused below.
    size_t cut = name.find('_');
    std::string id = name.substr(0, cut);
    std::string ver = cut == std::string::npos ? std::string() : name.substr(cut + 1);
    struct stat info {};
    // Age counts from the last access, not the last write, as far as the file system records it. A
    // failed stat counts as stale, and `info` is then not read.
    bool stale = ::stat(path.c_str(), &info) != 0 ||
                 std::chrono::system_clock::from_time_t(info.st_atime) + maxAge < now;
    // Any regular file here that does not fit the name pattern is deleted, so the folder must not
    // be shared with other data.
    if (cut == std::string::npos || !isSafeNamePart(id) || !isSafeNamePart(ver) || stale) {
      removeFile(path);
      continue;
    }
    // Two versions of one id (an older run was killed between its write and the delete): the newer stays.
    auto seen = modified.find(id);
    if (seen != modified.end()) {
      // Times are whole seconds, and on a tie the file met later wins: version 3 kept with time
      // 100 gives way to version 4 with time 100.
      if (seen->second > static_cast<int64_t>(info.st_mtime)) {
        removeFile(path);
        continue;
      }
      // Has to run before map[id] is overwritten, as the old version is needed to name the file.
      removeFile(filePath(id, map[id]));
    }
    modified[id] = static_cast<int64_t>(info.st_mtime);
    map[id] = ver;
  }
  return map;
}

// On failure both the file and its version entry go, so the next request sees no cached version
// and can download the picture.
std::shared_ptr<engine::Sprite> CustomProfileLoader::_LoadPictureFromLocal(const std::string& id, const std::string& ver) {
  const std::string path = filePath(id, ver);
  std::string error = "the file is missing";
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    if (auto bytes = engine::files::read(path)) {
      if (auto texture = decodePicture(*bytes, id, &error)) {
        auto sprite = spriteOf(std::move(texture), id);
        state().idSpriteMap[id] = sprite;
        return sprite;
      }
    } else {
      error = "the file cannot be read";
    }
  }
  engine::Debug::LogWarning("[CustomProfileLoader._LoadPictureFromLocal] {0}: {1}; deleted", path, error);
  removeFile(path);
  _GetLocalFileMap().erase(id);
  return nullptr;
}

CustomProfileLoader::Avatar CustomProfileLoader::GetUserAvatar(const std::string& id, const std::string& ver) {
  Avatar avatar;
  if (!checkNames("GetUserAvatar", id, &ver)) return avatar;
  State& s = state();
  auto& local = _GetLocalFileMap();
  auto found = local.find(id);
  // A copy, because a failed _LoadPictureFromLocal erases the entry that `found` points to.
  std::optional<std::string> localVer = found == local.end() ? std::nullopt : std::optional(found->second);
  if (auto it = s.idSpriteMap.find(id); it != s.idSpriteMap.end()) {
    avatar.sprite = it->second;
    avatar.marchVersion = localVer == ver;
  } else if (localVer && !localVer->empty()) {
    avatar.sprite = _LoadPictureFromLocal(id, *localVer);
    avatar.marchVersion = localVer == ver;
  }
  // One download per id at a time; a different version asked for meanwhile waits for a later call.
  // localVer dates from before the load above, so a wanted file that failed to load is fetched at
  // the next call.
  if (localVer != ver && !s.remoteFetchingProfiles.contains(id)) {
    if (CustomProfileLoader* instance = _Instance()) {
      uint64_t token = s.nextToken++;
      // The entry must be in place before the task checks for it. Without a "Game" object nothing
      // is marked, so a later call can still start the download.
      s.remoteFetchingProfiles[id] = token;
      instance->StartCoroutine(_LoadPictureFromRemote(id, ver, token));
    }
  }
  return avatar;
}

// The strings are taken by value because the coroutine outlives the call that starts it;
// references could dangle after the first suspension.
engine::Task CustomProfileLoader::_LoadPictureFromRemote(std::string id, std::string ver, uint64_t token) {
  FetchEntry entry{id, token};
  std::string url;
  try {
    // The pattern is only known at run time, so a malformed one throws here. On that exit `entry`
    // removes the mark and a later request tries again.
    url = fmt::format(fmt::runtime(state().remoteBaseUrl), percentEncoded(id), percentEncoded(ver));
  } catch (const fmt::format_error& e) {
    engine::Debug::LogError("[CustomProfileLoader._LoadPictureFromRemote] bad address pattern \"{0}\": {1}",
                            state().remoteBaseUrl, e.what());
    co_return;
  }
  auto request = http::Request::get(url);
  request->setByteLimit(kMaxDownloadBytes);
  request->setTimeout(kDownloadTimeoutSeconds);
  request->send();
  co_await request;
  // The state may have changed while the task was suspended, so this comes before anything is
  // stored.
  if (!entry.current()) {
    request->release();  // cleared meanwhile
    co_return;
  }
  // Removed before the outcome is known, so a failed download can be requested again; the
  // destructor of `entry` then finds nothing to erase.
  state().remoteFetchingProfiles.erase(id);
  std::string error;
  std::shared_ptr<engine::Texture2D> texture;
  if (!request->succeeded()) {
    // A status of 0 goes on to the decoder; any other must lie in 200 to 299, so 404 ends as "HTTP
    // status 404".
    error = request->error();
  } else if (request->statusCode() != 0 && (request->statusCode() < 200 || request->statusCode() > 299)) {
    error = fmt::format("HTTP status {0}", request->statusCode());
  } else {
    texture = decodePicture(request->text(), id, &error);
  }
  request->release();
  if (!texture) {
    engine::Debug::LogWarning("[CustomProfileLoader._LoadPictureFromRemote] {0}: {1}", url, error);
    co_return;
  }
  // The sprite is stored before the file is written, so the picture can be shown even when the
  // disk write fails.
  state().idSpriteMap[id] = spriteOf(texture, id);
  _ReplaceLocalTexture(*texture, id, ver);
}

// The old entry is dropped first and the new one added only after the write, so a failure leaves
// no version recorded and the picture is fetched again.
bool CustomProfileLoader::_ReplaceLocalTexture(const engine::Texture2D& texture, const std::string& id,
                                               const std::string& ver) {
  if (!checkNames("_ReplaceLocalTexture", id, &ver)) return false;
  std::error_code ec;
  fs::create_directories(smallProfilesPath(), ec);
  auto& local = _GetLocalFileMap();
  if (auto it = local.find(id); it != local.end()) {
    // A file of the same version stays, as the atomic write below replaces it under the same name.
    if (it->second != ver) removeFile(filePath(id, it->second));
    local.erase(it);
  }
  std::string error;
  auto jpeg = engine::JpegEncoder::encode(texture, kQuality, &error);
  const std::string path = filePath(id, ver);
  if (!jpeg || !engine::files::writeAtomic(path, *jpeg, &error)) {
    engine::Debug::LogError("[CustomProfileLoader._ReplaceLocalTexture] {0}: {1}", path, error);
    return false;
  }
  local[id] = ver;
  return true;
}

// A running task is not stopped; losing its entry is what makes it discard its result.
void CustomProfileLoader::ClearUserAvatar(const std::string& id) {
  if (!checkNames("ClearUserAvatar", id, nullptr)) return;
  State& s = state();
  s.idSpriteMap.erase(id);
  s.remoteFetchingProfiles.erase(id);
  auto& local = _GetLocalFileMap();
  if (auto it = local.find(id); it != local.end()) {
    removeFile(filePath(id, it->second));
    local.erase(it);
  }
}

void CustomProfileLoader::reset() {
  // Stops the tasks before the token counter goes back to 1, so an old download does not meet its
  // own number in a new entry.
  Clear();
  state() = State{};
}
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("shell.CustomProfileLoader", engine::ProcessState::Stage::Shell, &CustomProfileLoader::reset);

void CustomProfileLoader::Clear() {
  State& s = state();
  // The entries go before the tasks are stopped, so the FetchEntry destructors find nothing left
  // to erase.
  s.remoteFetchingProfiles.clear();
  s.idSpriteMap.clear();
  if (engine::GameObject* game = engine::GameObject::Find("Game")) {
    // Uses GetComponent rather than _Instance, which would add a loader just to stop it.
    if (auto* loader = game->GetComponent<CustomProfileLoader>()) loader->StopAllCoroutines();
  }
}

}  // namespace shell
