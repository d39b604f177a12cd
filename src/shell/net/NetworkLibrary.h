#pragma once

#include <cstdint>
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
  // Closes the library (its connection first) and forgets the search path, as a new process has it.
  static void reset();
  // Bumped by reset: entry points looked up before it are looked up again.
  static uint64_t generation();

  // The file name for a library name ("networkdll" -> "libnetworkdll.so").
  static std::string fileName(const std::string& name);
};

// One entry point of the library, typed and kept after its first lookup.
template <class Fn>
class NetworkEntry {
 public:
  explicit constexpr NetworkEntry(const char* name) : name_(name) {}
  Fn* get() {
    if (!fn_ || generation_ != NetworkLibrary::generation()) {
      generation_ = NetworkLibrary::generation();
      fn_ = reinterpret_cast<Fn*>(NetworkLibrary::resolve(name_));
    }
    return fn_;
  }

 private:
  const char* name_;
  Fn* fn_ = nullptr;
  uint64_t generation_ = 0;
};

}  // namespace shell
