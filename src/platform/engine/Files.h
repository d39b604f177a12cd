#pragma once

#include <optional>
#include <string>
#include <vector>
#include <string_view>

namespace engine::files {

// Whole file as bytes, or nothing when it cannot be read; anything but a regular file (a folder, a
// device) is refused with an error line.
std::optional<std::string> read(const std::string& path);

// Removes what killed atomic writes of `path` left beside it (their temporary files, which nothing
// else reads) and gives their names.
std::vector<std::string> removeUnfinishedWrites(const std::string& path);

// Flushes a folder's entries (names created, renamed or removed in it) to the disk; false with `error`
// set when it cannot.
bool syncFolder(const std::string& folder, std::string* error = nullptr);

// Writes `bytes` to a temporary file beside `path`, fsyncs it, renames it over `path` and syncs the
// folder, so a reader sees the old content or the new, never a short file. On failure the target is
// untouched, the temporary file is removed and `error` (when given) says why.
bool writeAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Same guarantee for a file that was already written in full at `tempPath` (a finished download).
bool commitAtomic(const std::string& tempPath, const std::string& path, std::string* error = nullptr);

// A name from a manifest, a server or Lua that becomes one component of a file path: not empty, no
// path separator, no "..", no NUL, not absolute.
bool isSafeFileName(std::string_view name);

// Joins a folder and a file name with exactly one "/".
std::string join(std::string_view folder, std::string_view name);

}  // namespace engine::files
