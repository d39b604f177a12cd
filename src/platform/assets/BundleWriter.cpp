/*
 * Collects named byte strings and turns them into a bundle: the name prefix from BundlePrefix
 * followed by a ZIP archive. add() lower-cases and checks names, build() has libzip write the
 * archive into a memory buffer and reads it back, and write() puts the result on disk. Fixed
 * timestamps keep the time of the build out of the output.
 */
#include "platform/assets/BundleWriter.h"

#include <zip.h>

#include <algorithm>
#include <array>

#include "platform/assets/AssetPath.h"
#include "platform/assets/BundlePrefix.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"

namespace engine {
namespace {

// 1980-01-01 00:00:00, the first moment a ZIP timestamp can hold; set as DOS fields, never through the
// local time zone.
constexpr zip_uint16_t kDosTime = 0;
// DOS dates hold the day in bits 0 to 4, the month from bit 5 and the years since 1980 from bit 9,
// so January 1st 1980 is 32 + 1 = 33.
constexpr zip_uint16_t kDosDate = (1 << 5) | 1;

// Formats that are compressed already are stored as they are.
constexpr std::array<std::string_view, 6> kStoredExtensions = {".png", ".jpg", ".jpeg",
                                                               ".ogg", ".mp3", ".flac"};

// An archive without entries: only the end-of-central-directory record (libzip writes nothing at all).
const std::string kEmptyArchive = std::string("PK\x05\x06", 4) + std::string(18, '\0');

// Accepts relative paths with forward slashes whose segments are real names: "ui/icon.png" passes,
// while "/ui", "ui/", "ui//a" and "ui/../a" are refused.
bool isSafeEntryName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view segment = name.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    // Steps over the slash. For "a/b" start goes 0, 2, 4, and 4 is past the size of 3, which ends
    // the loop after the last segment.
    start = end + 1;
  }
  return true;
}

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Reads back everything libzip wrote into an in-memory source.
std::optional<std::string> contentsOf(zip_source_t* source, std::string* error) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || zip_source_open(source) != 0) {
    setError(error,
             std::string("cannot read the built archive: ") + zip_error_strerror(zip_source_error(source)));
    return std::nullopt;
  }
  std::string bytes(stat.size, '\0');
  zip_int64_t n = stat.size == 0 ? 0 : zip_source_read(source, bytes.data(), stat.size);
  zip_source_close(source);
  if (n < 0 || static_cast<zip_uint64_t>(n) != stat.size) {
    setError(error, "cannot read the built archive");
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

BundleWriter::BundleWriter(std::string bundleName) : bundleName_(std::move(bundleName)) {}

bool BundleWriter::add(std::string_view entryName, std::string bytes) {
  std::string name = AssetPath::lower(entryName);
  if (!isSafeEntryName(name)) {
    Debug::LogError("BundleWriter: refused entry name \"{0}\" in bundle {1}", std::string(entryName),
                    bundleName_);
    return false;
  }
  // Adding a name again replaces its bytes, and case makes no difference: "UI/A.png" overwrites
  // "ui/a.png".
  entries_[name] = std::move(bytes);
  return true;
}

std::optional<std::string> BundleWriter::build(std::string* error) const {
  std::string file = BundlePrefix::bytes(bundleName_);
  if (entries_.empty()) return file + kEmptyArchive;

  zip_error_t zipError;
  zip_error_init(&zipError);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zipError);
  if (!target) {
    setError(error, zip_error_strerror(&zipError));
    zip_error_fini(&zipError);
    return std::nullopt;
  }
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &zipError);
  if (!archive) {
    setError(error, zip_error_strerror(&zipError));
    zip_error_fini(&zipError);
    zip_source_free(target);
    return std::nullopt;
  }
  zip_error_fini(&zipError);
  zip_source_keep(target);  // the archive frees its reference when closed; ours lets us read the result

  for (const auto& [name, bytes] : entries_) {
    // The last argument 0 leaves the buffer with us, and libzip reads it only in zip_close. The
    // bytes in entries_ must therefore stay unchanged until then, which is why the loop binds them
    // by reference and not to a copy.
    zip_source_t* data = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    zip_int64_t index = data ? zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // A source belongs to the archive once zip_file_add succeeds; before that we must free it.
      if (data) zip_source_free(data);
      setError(error, std::string("cannot add ") + name + ": " + zip_strerror(archive));
      // Two references to target are dropped here: the archive's by the discard, then the one kept
      // above.
      zip_discard(archive);
      zip_source_free(target);
      return std::nullopt;
    }
    auto entry = static_cast<zip_uint64_t>(index);
    // add() has lower-cased the names, so an entry added as "LOGO.PNG" is matched by the
    // lower-case list too.
    bool stored = std::find(kStoredExtensions.begin(), kStoredExtensions.end(), AssetPath::extension(name)) !=
                  kStoredExtensions.end();
    zip_set_file_compression(archive, entry, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    zip_file_set_dostime(archive, entry, kDosTime, kDosDate, 0);
  }
  // Compression and writing happen in this call, so their errors surface here. A failed close
  // leaves the archive open, and it still has to be discarded.
  if (zip_close(archive) != 0) {
    setError(error, std::string("cannot write the archive: ") + zip_strerror(archive));
    zip_discard(archive);
    zip_source_free(target);
    return std::nullopt;
  }
  auto bytes = contentsOf(target, error);
  zip_source_free(target);
  if (!bytes) return std::nullopt;
  // Offsets inside the archive count from its own start, not from the file's. A bundle named "ab"
  // has a 4-byte prefix, so BundleArchive::open needs offset 4.
  return file + *bytes;
}

bool BundleWriter::write(const std::string& path, std::string* error) const {
  auto bytes = build(error);
  // When build() fails, its error is kept and the file at path is not touched.
  return bytes && files::writeAtomic(path, *bytes, error);
}

}  // namespace engine
