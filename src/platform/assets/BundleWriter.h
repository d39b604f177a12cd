#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Builds a bundle file: the name prefix, then a ZIP archive of the added entries. Entries are written in
// name order with one fixed timestamp, so the same entries give byte-identical files whatever order they
// were added in, on whatever machine and time zone.
class BundleWriter {
 public:
  explicit BundleWriter(std::string bundleName);

  // Adds an entry (or replaces the one of the same name). The name is lower-cased; it must be a relative
  // path without empty, "." or ".." segments or backslashes, else it is refused with an error log line.
  bool add(std::string_view entryName, std::string bytes);
  size_t size() const { return entries_.size(); }
  const std::string& bundleName() const { return bundleName_; }

  // The whole file: prefix and archive; none and `error` when libzip fails.
  std::optional<std::string> build(std::string* error = nullptr) const;
  // Builds the file and writes it atomically to `path`.
  bool write(const std::string& path, std::string* error = nullptr) const;

 private:
  std::string bundleName_;
  std::map<std::string, std::string> entries_;
};

}  // namespace engine
