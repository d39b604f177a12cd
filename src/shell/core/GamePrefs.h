#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace shell {

// The stored record: two independent maps (one key may exist in both with unrelated values).
struct PrefsData {
  std::map<std::string, int32_t> IntPrefs;
  std::map<std::string, std::string> StrPrefs;
};

// The shell's small key-value store, one JSON file in persistent storage.
class GamePrefs {
 public:
  // Replaces the in-memory record by the file's content. A missing file or a file holding null leaves
  // the record unchanged; a file that is not JSON of the right shape is logged and leaves it empty.
  static void Load();
  // Writes the record atomically (an interrupted save leaves the old file); true on success.
  static bool Save();

  static int32_t GetInt(const std::string& key, int32_t defaultValue);
  static void SetInt(const std::string& key, int32_t value);
  static void SaveInt(const std::string& key, int32_t value);
  static std::string GetString(const std::string& key, const std::string& defaultValue);
  static void SetString(const std::string& key, const std::string& value);
  static void SaveString(const std::string& key, const std::string& value);

  static PrefsData& data();
  // Nothing loaded and nothing set, as a new process has it.
  static void reset();
};

}  // namespace shell
