/*
 * Reads whole files through POSIX descriptors and replaces files atomically. New content is
 * fsynced under a temporary name and renamed over the target, then the folder is fsynced so that
 * the rename itself survives a crash. The temporary name pattern is shared by the writer and the
 * cleanup of leftovers, so both must change together. Writers report failure through an optional
 * error string, while reading gives an empty result.
 */
#include "platform/engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/engine/Debug.h"

namespace engine::files {
namespace {

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Reads errno, so it must run before close, unlink or any other call that could overwrite it; the
// callers build their message first for that reason.
std::string errnoText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

bool syncFolderOf(const std::string& path, std::string* error) {
  // A bare name such as "save.dat" has an empty parent path, which stands for the current folder.
  auto folder = std::filesystem::path(path).parent_path();
  return syncFolder(folder.empty() ? "." : folder.string(), error);
}

// The process id keeps processes apart and the random number keeps writes within one process
// apart, as in "save.dat.tmp4242_17". Staying beside the target keeps the rename on one file
// system.
std::string tempNameFor(const std::string& path) {
  static std::mt19937_64 rng{std::random_device{}()};
  return path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(rng() % 1000000007ULL);
}

}  // namespace

std::vector<std::string> removeUnfinishedWrites(const std::string& path) {
  // The names tempNameFor gives: "<file>.tmp<pid>_<n>".
  const std::filesystem::path target(path);
  const std::string prefix = target.filename().string() + ".tmp";
  const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  std::vector<std::string> removed;
  std::error_code ec;
  // The error_code forms do not throw: a folder that is missing or cannot be listed just ends the
  // loop.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
    // For "a.dat" this accepts "a.dat.tmp12_7" but leaves "a.dat.tmp_old" alone. The process id is
    // not checked, so a write of the same path still in progress would match too; call this only
    // when none is running.
    if (name.find_first_not_of("0123456789_", prefix.size()) != std::string::npos) continue;
    std::error_code removeError;
    if (std::filesystem::remove(it->path(), removeError)) removed.push_back(name);
  }
  return removed;
}

bool syncFolder(const std::string& folder, std::string* error) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    setError(error, errnoText("cannot open folder", folder));
    return false;
  }
  bool ok = ::fsync(fd) == 0;
  if (!ok) setError(error, errnoText("cannot sync folder", folder));
  ::close(fd);
  return ok;
}

std::optional<std::string> read(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct ::stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // A folder (or a device) reports a length that is no file's length: never allocate it.
    Debug::LogError("[Files.read] {0} is not a regular file", path);
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {  // one read for a whole file; more only if the kernel cuts it short
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    // A signal interrupted the call before any byte was transferred, so repeating it loses
    // nothing.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Debug::LogError("[Files.read] {0}", errnoText("cannot read", path));
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;  // the file shrank meanwhile
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  // Cuts off the zero padding if the file shrank. Bytes appended after the fstat are not read.
  bytes.resize(done);
  return bytes;
}

bool writeAtomic(const std::string& path, std::string_view bytes, std::string* error) {
  std::string temp = tempNameFor(path);
  // The rename puts this new file in the target's place, so the result has mode 0644 less the
  // umask, not the old file's permissions.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    setError(error, errnoText("cannot create", temp));
    return false;
  }
  const char* p = bytes.data();
  size_t left = bytes.size();
  // write may accept only part: if it takes 4 of 10 bytes, the next round starts at byte 4 with 6
  // left.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      setError(error, errnoText("cannot write", temp));
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // A failed fsync is an error and is never retried: the kernel may have dropped the dirty pages.
  if (::fsync(fd) != 0) {
    setError(error, errnoText("cannot sync", temp));
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  // Some file systems report a delayed write error only at close, so it is checked before the old
  // content is replaced.
  if (::close(fd) != 0) {
    setError(error, errnoText("cannot close", temp));
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    setError(error, errnoText("cannot rename over", path));
    ::unlink(temp.c_str());
    return false;
  }
  return syncFolderOf(path, error);
}

// fsync works on the file, not on the descriptor that wrote it, so a read-only open is enough to
// flush data written earlier. Both paths must be on one file system for the rename to work. When a
// step before the rename fails, the temporary file stays for the caller to deal with.
bool commitAtomic(const std::string& tempPath, const std::string& path, std::string* error) {
  int fd = ::open(tempPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    setError(error, errnoText("cannot open", tempPath));
    return false;
  }
  bool synced = ::fsync(fd) == 0;
  if (!synced) setError(error, errnoText("cannot sync", tempPath));
  ::close(fd);
  if (!synced) return false;
  if (::rename(tempPath.c_str(), path.c_str()) != 0) {
    setError(error, errnoText("cannot rename over", path));
    return false;
  }
  return syncFolderOf(path, error);
}

bool isSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find('\0') != std::string_view::npos) return false;
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  // Refuses two dots anywhere, so even "a..b" is turned down.
  if (name.find("..") != std::string_view::npos) return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // drive-letter absolute path
  return true;
}

// Slashes are trimmed on both sides before one is added: "a//" and "/b" give "a/b". An empty
// folder gives the name alone.
std::string join(std::string_view folder, std::string_view name) {
  std::string out(folder);
  while (!out.empty() && out.back() == '/') out.pop_back();
  std::string_view rest = name;
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  if (out.empty()) return std::string(rest);
  out += '/';
  out += rest;
  return out;
}

}  // namespace engine::files
