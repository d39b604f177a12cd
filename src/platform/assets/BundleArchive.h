#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip;

namespace engine {

// The ZIP archive inside a bundle file, read in place with libzip from an offset into the file. Plain
// C++ (no engine object), so background threads can use it; reads are serialised by a lock because a
// libzip archive is not safe for concurrent use. Shared ownership lets an in-flight read finish after the
// bundle that opened it was unloaded.
class BundleArchive {
 public:
  // The archive that starts `offset` bytes into the file at `path`; none and `error` when the file is
  // missing or shorter than the offset, or what follows the offset is not a ZIP archive.
  static std::shared_ptr<BundleArchive> open(const std::string& path, uint64_t offset, std::string* error);

  ~BundleArchive();
  BundleArchive(const BundleArchive&) = delete;
  BundleArchive& operator=(const BundleArchive&) = delete;

  const std::string& path() const { return path_; }
  // Entry names, lower-cased, in archive order (folders left out).
  const std::vector<std::string>& names() const { return names_; }
  bool contains(std::string_view lowerName) const { return index_.contains(std::string(lowerName)); }
  // The whole entry, or none and `error`. Thread-safe.
  std::optional<std::string> read(std::string_view lowerName, std::string* error) const;

 private:
  BundleArchive(std::string path, zip* archive);

  std::string path_;
  zip* archive_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, uint64_t> index_;
  mutable std::mutex mutex_;
};

}  // namespace engine
