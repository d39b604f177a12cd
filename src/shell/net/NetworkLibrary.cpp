#include "shell/net/NetworkLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "platform/engine/Debug.h"
#include "platform/engine/ProcessState.h"

namespace shell {
namespace {

constexpr const char* kLibraryName = "networkdll";
constexpr const char* kPathVariable = "GAMESHELL_NETWORK_LIBRARY_PATH";

struct State {
  // Unset until first asked for. A path set to no folders is different: it is kept, and the
  // defaults are not worked out.
  std::optional<std::vector<std::string>> searchPath;
  void* handle = nullptr;
  bool failed = false;  // logged once; tried again after the search path changes
  std::set<std::string> missing;
};

State& state() {
  static State s;
  return s;
}

// Libraries a reset let go of. They stay mapped, as a process keeps what it loaded (their singletons live
// there), but a later open must not take one of them for a copy on the system's library path.
std::set<void*>& kept() {
  static std::set<void*> handles;
  return handles;
}

uint64_t& generationCounter() {
  static uint64_t generation = 1;
  return generation;
}

std::vector<std::string> defaultSearchPath() {
  std::vector<std::string> folders;
  if (const char* variable = std::getenv(kPathVariable)) {
    std::string list = variable;
    // Empty entries are skipped: "/a::/b" gives "/a" and "/b". These folders come before the
    // executable's own.
    for (size_t at = 0; at <= list.size();) {
      size_t end = list.find(':', at);
      if (end == std::string::npos) end = list.size();
      if (end > at) folders.push_back(list.substr(at, end - at));
      at = end + 1;
    }
  }
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) folders.push_back(exe.parent_path().string());
  return folders;
}

void* open() {
  State& s = state();
  if (s.handle || s.failed) return s.handle;
  const std::string file = NetworkLibrary::fileName(kLibraryName);
  std::string tried, lastError;
  for (const auto& folder : NetworkLibrary::searchPath()) {
    const std::string path = (std::filesystem::path(folder) / file).string();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    if ((s.handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))) return s.handle;
    lastError = ::dlerror();
    // Said here, since a library found further on would otherwise stand in for this one unnoticed.
    engine::Debug::LogError("[Network] cannot load {0}: {1}", path, lastError);
  }
  if (void* loaded = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD); loaded && kept().count(loaded)) {
    ::dlclose(loaded);  // only the copy a reset let go of: a new process would not find it here
    if (lastError.empty()) lastError = file + ": cannot open shared object file: No such file or directory";
  } else if (loaded) {
    return s.handle = loaded;
  } else if ((s.handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))) {
    return s.handle;
  }
  if (lastError.empty()) {
    const char* why = ::dlerror();
    lastError = why ? why : "not found";
  }
  for (const auto& folder : NetworkLibrary::searchPath()) tried += (tried.empty() ? "" : ", ") + folder;
  s.failed = true;
  engine::Debug::LogError("[Network] cannot load {0} ({1}) from {2} or the system's library path: {3}", kLibraryName,
                          file, tried.empty() ? "no folder" : tried, lastError);
  return nullptr;
}

}  // namespace

std::vector<std::string> NetworkLibrary::searchPath() {
  State& s = state();
  if (!s.searchPath) s.searchPath = defaultSearchPath();
  return *s.searchPath;
}

void NetworkLibrary::setSearchPath(std::vector<std::string> folders) {
  State& s = state();
  s.searchPath = std::move(folders);
  // Lets the next resolve try again after a failure. A library already open stays in use, since
  // open returns its handle before looking at the path.
  s.failed = false;
}

void* NetworkLibrary::resolve(const char* name) {
  void* handle = open();
  if (!handle) return nullptr;
  void* symbol = ::dlsym(handle, name);
  // insert reports true only for a new name, so each missing function is logged once.
  if (!symbol && state().missing.insert(name).second)
    engine::Debug::LogError("[Network] {0} has no function {1}", kLibraryName, name);
  return symbol;
}

bool NetworkLibrary::loaded() { return state().handle != nullptr; }

uint64_t NetworkLibrary::generation() { return generationCounter(); }

void NetworkLibrary::reset() {
  State& s = state();
  if (s.handle) {
    // Its connection is closed; the library itself stays mapped, as a process keeps what it loaded (its
    // own singletons live there), and the next open finds it again.
    if (auto close = reinterpret_cast<void (*)()>(::dlsym(s.handle, "CConnectionMgr_closeConnection"))) close();
    kept().insert(s.handle);
  }
  s = State{};
  ++generationCounter();
}

[[maybe_unused]] const bool resetJoined =
    engine::ProcessState::join("net.NetworkLibrary", engine::ProcessState::Stage::Shell, &NetworkLibrary::reset);

std::string NetworkLibrary::fileName(const std::string& name) { return "lib" + name + ".so"; }

}  // namespace shell
