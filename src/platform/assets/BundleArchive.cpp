/*
 * Opens the ZIP that sits at an offset inside a larger file, indexes its entries once by
 * lower-cased name, and inflates single entries on request. open() checks the file and hands a
 * working libzip handle to the private constructor, which fills names_ and index_. Neither changes
 * afterwards, so lookups take no lock. read() goes from name to index, then through the size
 * checks to a chunked read, holding mutex_ from its first libzip call on because the handle and
 * its error state are shared.
 */
#include "platform/assets/BundleArchive.h"

#include <zip.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "platform/assets/AssetPath.h"
#include "platform/engine/Debug.h"

namespace engine {
namespace {

// The buffer grows as bytes arrive, from this much: a directory's claim is not trusted with memory.
constexpr uint64_t kFirstReserve = uint64_t{4} << 20;
constexpr size_t kReadChunk = size_t{1} << 20;

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::shared_ptr<BundleArchive> BundleArchive::open(const std::string& path, uint64_t offset,
                                                   std::string* error) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    setError(error, "file not found: " + path);
    return nullptr;
  }
  if (!std::filesystem::is_regular_file(status)) {
    setError(error, "not a file: " + path);
    return nullptr;
  }
  uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    setError(error, "cannot read the size of " + path + ": " + ec.message());
    return nullptr;
  }
  // Equal sizes are refused too, so size - offset below is at least 1 and cannot wrap.
  if (size <= offset) {
    setError(error, "file of " + std::to_string(size) + " bytes ends before its archive at offset " +
                        std::to_string(offset) + ": " + path);
    return nullptr;
  }

  zip_error_t zipError;
  zip_error_init(&zipError);
  zip_source_t* source =
      zip_source_file_create(path.c_str(), offset, static_cast<zip_int64_t>(size - offset), &zipError);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &zipError) : nullptr;
  if (!archive) {
    setError(error, std::string(zip_error_strerror(&zipError)) + ": " + path);
    // libzip takes over the source only when the open succeeds; after a failure it still belongs
    // to this function. The message is copied out above, before zip_error_fini releases it.
    if (source) zip_source_free(source);
    zip_error_fini(&zipError);
    return nullptr;
  }
  zip_error_fini(&zipError);
  return std::shared_ptr<BundleArchive>(new BundleArchive(path, archive, size - offset));
}

BundleArchive::BundleArchive(std::string path, zip* archive, uint64_t archiveSize)
    : path_(std::move(path)), archiveSize_(archiveSize), archive_(archive) {
  zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!raw) continue;
    std::string name = AssetPath::lower(raw);
    if (name.empty() || name.back() == '/') continue;
    // Names that differ only in case collide here: "A.png" and "a.png" both become "a.png", and
    // the lower archive index wins. Skipping the later one keeps names_ free of duplicates and in
    // step with index_.
    if (!index_.emplace(name, static_cast<uint64_t>(i)).second) {
      Debug::LogWarning("BundleArchive: {0} holds {1} twice; the first is used", path_, name);
      continue;
    }
    names_.push_back(std::move(name));
  }
}

// Closes the handle without writing anything back, and frees the source it owns.
BundleArchive::~BundleArchive() { zip_discard(archive_); }

std::optional<std::string> BundleArchive::read(std::string_view lowerName, std::string* error,
                                               ReadBudget* budget) const {
  ReadBudget own;
  if (!budget) budget = &own;
  const std::string name(lowerName);
  auto it = index_.find(name);
  if (it == index_.end()) {
    setError(error, "no entry " + name);
    return std::nullopt;
  }
  // Held until return: the open entry and the error texts read below belong to the shared handle.
  std::lock_guard lock(mutex_);
  zip_stat_t stat;
  zip_stat_init(&stat);
  // The size must be known, since the limits and the read loop both depend on it.
  if (zip_stat_index(archive_, it->second, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
    setError(error, std::string(zip_strerror(archive_)) + ": " + name);
    return std::nullopt;
  }
  // No entry holds more than the archive does, whatever its directory says it stores.
  const uint64_t stored = std::min(archiveSize_, (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : archiveSize_);
  // The division guards the multiplication against overflow, saturating instead. 1 MiB stored may
  // inflate to 200 MiB; 10 KiB stored would get only about 2 MB, so the 16 MiB floor applies.
  const uint64_t inflatable = std::max(kInflationFloor, stored > UINT64_MAX / kMaxInflation ? UINT64_MAX : stored * kMaxInflation);
  if (stat.size > inflatable) {
    setError(error, fmt::format("entry {0} claims {1} bytes from {2} stored, more than {3} times as many", name,
                                stat.size, stored, kMaxInflation));
    return std::nullopt;
  }
  if (stat.size > budget->bytesLeft) {
    setError(error, fmt::format("entry {0} needs {1} bytes, more than the {2} left of this load's budget", name,
                                stat.size, budget->bytesLeft));
    return std::nullopt;
  }
  zip_file_t* file = zip_fopen_index(archive_, it->second, 0);
  if (!file) {
    setError(error, std::string(zip_strerror(archive_)) + ": " + name);
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(std::min(stat.size, kFirstReserve));
  uint64_t done = 0;
  zip_int64_t n = 0;
  while (done < stat.size) {
    // The last chunk is cut to what remains, so done cannot pass stat.size: 2.5 MiB in full reads
    // takes 1, 1 and 0.5 MiB. An empty entry skips the loop and goes straight to the end check.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kReadChunk, stat.size - done));
    // Makes room for a full chunk; after a short read the next pass overwrites the unused tail,
    // and the resize after the loop trims what is left of it.
    bytes.resize(done + want);
    n = zip_fread(file, bytes.data() + done, want);
    if (n <= 0) break;
    done += static_cast<uint64_t>(n);
  }
  bytes.resize(done);
  // Charged before the outcome is known, so a truncated entry also uses up budget. It cannot go
  // below zero: done is at most stat.size, which was checked against bytesLeft.
  budget->bytesLeft -= done;
  bool ok = done == stat.size;
  if (!ok) {
    // A read that merely ended early leaves libzip with no error of its own to tell.
    setError(error, n < 0 ? std::string(zip_file_strerror(file)) + ": " + name + " is truncated"
                          : fmt::format("entry {0} is truncated: {1} of {2} bytes", name, done, stat.size));
  } else {
    // libzip compares the entry's CRC-32 only when a read reaches the end of the entry: ask for one byte
    // more, which must be the end.
    char past = 0;
    zip_int64_t n = zip_fread(file, &past, 1);
    ok = n == 0;
    if (n < 0) setError(error, std::string(zip_file_strerror(file)) + ": " + name);
    else if (n > 0) setError(error, "entry " + name + " is longer than its directory says");
  }
  // Closed only after the error texts above have been taken from it.
  zip_fclose(file);
  if (!ok) return std::nullopt;
  return bytes;
}

}  // namespace engine
