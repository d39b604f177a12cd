#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/assets/XChecklistRecords.h"

namespace shell {

// The installed files found damaged (a bundle that does not open, a script whose bytes are not the ones
// its record names) or missing, kept in persistent storage as "damaged_files" so that the next update
// fetches each one again even when the server's checklist has not changed it. The file is replaced
// atomically on every change: a kill at any point leaves the old list or the new one. Entries are
// "<folder>/<stored name>" ("bundle/hero.123", "scripts/<key>.456"). Main thread only.
//
// Nothing the user did not ask for is deleted: an entry in the way of a content file or folder (a
// folder where a file belongs, a file where a folder belongs) is moved aside into "moved_aside".
class DamagedFiles {
 public:
  static constexpr std::string_view kFileName = "damaged_files";
  static constexpr std::string_view kMovedAsideFolder = "moved_aside";
  static constexpr size_t kLinesPerRecord = 10;

  static std::string EntryOf(const checklist::File& file);
  // Records the record's stored file as damaged with a log line naming it and why.
  static void Record(const checklist::File& file, std::string_view why);
  // Several at once, with one write.
  static void Record(const std::vector<std::string>& entries, std::string_view why);
  static std::vector<std::string> List();
  static bool Any() { return !List().empty(); }
  // Drops these entries (their files are whole again).
  static void Forget(const std::vector<std::string>& entries);

  // Moves whatever is at `path` into the moved-aside folder under a name of its own, with a log line
  // saying why; false (logged) when it cannot.
  static bool MoveAside(const std::string& path, std::string_view why = "was in the way of the content");

 private:
  static std::string _Path();
  static bool _Write(const std::vector<std::string>& entries);
};

}  // namespace shell
