#pragma once

#include <string>
#include <vector>

namespace shell {

// The native network library, opened by name on first use from the folders of the search path, then
// from the system's library path. Each entry point is looked up on its first use and kept.
class NetworkLibrary {
 public:
  // The folders searched first, in order. Default: those of the environment variable
  // "GAMESHELL_NETWORK_LIBRARY_PATH" (separated by ':'), then the executable's folder.
  static std::vector<std::string> searchPath();
  // Replaces the search path; a library already open stays open.
  static void setSearchPath(std::vector<std::string> folders);

  // The entry point `name`, or nullptr (logged once) when the library or the function is missing.
  static void* resolve(const char* name);
  // Whether the library has been opened.
  static bool loaded();

  // The file name for a library name ("networkdll" -> "libnetworkdll.so").
  static std::string fileName(const std::string& name);
};

// One entry point of the library, typed and kept after its first lookup.
template <class Fn>
class NetworkEntry {
 public:
  explicit constexpr NetworkEntry(const char* name) : name_(name) {}
  Fn* get() {
    if (!fn_) fn_ = reinterpret_cast<Fn*>(NetworkLibrary::resolve(name_));
    return fn_;
  }

 private:
  const char* name_;
  Fn* fn_ = nullptr;
};

}  // namespace shell
