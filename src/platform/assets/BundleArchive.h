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
  // What one load (an asset and the entries it references) may read, in bytes.
  static constexpr uint64_t kLoadBudget = uint64_t{256} << 20;
  // An entry may inflate to this many times its stored size, or to kInflationFloor bytes if that is more.
  static constexpr uint64_t kMaxInflation = 200;
  static constexpr uint64_t kInflationFloor = uint64_t{16} << 20;

  // The bytes a load has left to read; the reads of one load share it.
  struct ReadBudget {
    uint64_t bytesLeft = kLoadBudget;
  };

  // The whole entry, or none and `error`. A size the archive's directory claims is checked before
  // anything is allocated: against the bytes stored for the entry (kMaxInflation) and against `budget`
  // (a budget of its own when none is given), which the bytes read are taken from. Thread-safe.
  std::optional<std::string> read(std::string_view lowerName, std::string* error, ReadBudget* budget = nullptr) const;

 private:
  BundleArchive(std::string path, zip* archive, uint64_t archiveSize);

  std::string path_;
  uint64_t archiveSize_;
  zip* archive_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, uint64_t> index_;
  mutable std::mutex mutex_;
};

}  // namespace engine
