/*
 * Opens the ZIP archive that starts at an offset in a file and reads whole entries by lower-cased
 * name. open() checks the file and shows libzip only the bytes from the offset on, then the
 * constructor fills names_ and index_. Neither changes afterwards, so lookups need no lock, while
 * read() holds mutex_ from its first libzip call until it returns.
 */
#include "platform/assets/BundleArchive.h"

#include <zip.h>

#include <filesystem>

#include "platform/assets/AssetPath.h"
#include "platform/engine/Debug.h"

namespace engine {
namespace {

// Largest entry read into memory: a corrupt directory must not make us allocate whatever it claims.
constexpr uint64_t kMaxEntrySize = uint64_t{1} << 30;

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
  // Equality is refused too, as no archive byte would be left: 20 bytes with offset 20 fails here.
  // The check also keeps the unsigned size - offset below from wrapping round.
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
    // libzip takes over the source only when the open succeeds. After a failure it is still ours
    // to free; after a success it goes with the archive.
    if (source) zip_source_free(source);
    zip_error_fini(&zipError);
    return nullptr;
  }
  zip_error_fini(&zipError);
  return std::shared_ptr<BundleArchive>(new BundleArchive(path, archive));
}

BundleArchive::BundleArchive(std::string path, zip* archive) : path_(std::move(path)), archive_(archive) {
  zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!raw) continue;
    std::string name = AssetPath::lower(raw);
    if (name.empty() || name.back() == '/') continue;
    // Names are compared after lower-casing, so "Icon.png" and "icon.png" collide and the lower
    // entry number stays. emplace copies the name, which leaves it free to be moved into names_
    // below.
    if (!index_.emplace(name, static_cast<uint64_t>(i)).second) {
      Debug::LogWarning("BundleArchive: {0} holds {1} twice; the first is used", path_, name);
      continue;
    }
    names_.push_back(std::move(name));
  }
}

// Discarding closes the archive and frees its source without writing anything back to the file.
BundleArchive::~BundleArchive() { zip_discard(archive_); }

std::optional<std::string> BundleArchive::read(std::string_view lowerName, std::string* error) const {
  auto it = index_.find(std::string(lowerName));
  if (it == index_.end()) {
    setError(error, "no entry " + std::string(lowerName));
    return std::nullopt;
  }
  std::lock_guard lock(mutex_);
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_, it->second, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
    setError(error, std::string(zip_strerror(archive_)) + ": " + std::string(lowerName));
    return std::nullopt;
  }
  if (stat.size > kMaxEntrySize) {
    setError(error, "entry " + std::string(lowerName) + " claims " + std::to_string(stat.size) + " bytes");
    return std::nullopt;
  }
  zip_file_t* file = zip_fopen_index(archive_, it->second, 0);
  if (!file) {
    setError(error, std::string(zip_strerror(archive_)) + ": " + std::string(lowerName));
    return std::nullopt;
  }
  std::string bytes(stat.size, '\0');
  uint64_t done = 0;
  // zip_fread may deliver fewer bytes than asked, hence the loop. An early end (0) and an error
  // (-1) both leave done short of the size, which is reported as truncation.
  while (done < stat.size) {
    zip_int64_t n = zip_fread(file, bytes.data() + done, stat.size - done);
    if (n <= 0) break;
    done += static_cast<uint64_t>(n);
  }
  bool ok = done == stat.size;
  if (!ok) {
    setError(error, std::string(zip_file_strerror(file)) + ": " + std::string(lowerName) + " is truncated");
  } else {
    // libzip compares the entry's CRC-32 only when a read reaches the end of the entry: ask for one byte
    // more, which must be the end.
    char past = 0;
    zip_int64_t n = zip_fread(file, &past, 1);
    ok = n == 0;
    if (n < 0) setError(error, std::string(zip_file_strerror(file)) + ": " + std::string(lowerName));
    else if (n > 0) setError(error, "entry " + std::string(lowerName) + " is longer than its directory says");
  }
  // Closed only after the error texts were taken, because zip_file_strerror reads them from this
  // handle.
  zip_fclose(file);
  if (!ok) return std::nullopt;
  return bytes;
}

}  // namespace engine
