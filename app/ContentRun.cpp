/*
 * Packs a content project into numbered build folders below one temporary work folder and, when
 * polled, repacks a changed project and restarts the game on the result. Start takes the project's
 * fingerprint before it packs, so a file edited during the pack shows up as a change at the next
 * look. poll compares a new fingerprint with the stored one and replaces package_ after a pack
 * that succeeds. The object owns the work folder, and its destructor removes it.
 */
#include "ContentRun.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "pack/PackCommand.h"
#include "pack/PackContent.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "shell/boot/GameReloader.h"

namespace gameshell {
namespace fs = std::filesystem;

namespace {

constexpr auto kLookEvery = std::chrono::milliseconds(500);

uint64_t mix(uint64_t hash, uint64_t value) {
  for (int i = 0; i < 8; ++i, value >>= 8) hash = (hash ^ (value & 0xff)) * 1099511628211ull;
  return hash;
}

// The length goes in after the bytes, so that "ab" then "c" hashes differently from "a" then "bc".
uint64_t mix(uint64_t hash, const std::string& text) {
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return mix(hash, text.size());
}

}  // namespace

ContentRun::ContentRun(fs::path project, fs::path work) : project_(std::move(project)), work_(std::move(work)) {}

// Emptying other.work_ keeps the moved-from object's destructor from deleting the folder that this
// object now uses.
ContentRun::ContentRun(ContentRun&& other) noexcept
    : project_(std::move(other.project_)),
      work_(std::exchange(other.work_, {})),
      package_(std::move(other.package_)),
      builds_(other.builds_),
      seen_(other.seen_) {}

ContentRun::~ContentRun() {
  std::error_code ec;
  if (!work_.empty()) fs::remove_all(work_, ec);
}

std::optional<ContentRun> ContentRun::Start(const fs::path& project) {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "gameshell-content-XXXXXX").string();
  // mkdtemp writes the folder's real name over the X's, so from here on pattern is the work
  // folder's path.
  if (!::mkdtemp(pattern.data())) {
    engine::Debug::LogError("[gameshell] cannot make a folder to pack {0} into", project.string());
    return std::nullopt;
  }
  ContentRun run(fs::absolute(project).lexically_normal(), pattern);
  run.seen_ = run.fingerprint();
  auto package = run.pack(true);
  if (!package) return std::nullopt;
  run.package_ = *package;
  return run;
}

uint64_t ContentRun::fingerprint() const {
  uint64_t hash = 14695981039346656037ull;
  std::error_code ec;
  for (const char* name : {"content.json", "gateway.json"}) {
    const fs::path file = project_ / name;
    hash = mix(hash, name);
    if (fs::is_regular_file(file, ec)) {
      hash = mix(hash, fs::file_size(file, ec));
      hash = mix(hash, static_cast<uint64_t>(fs::last_write_time(file, ec).time_since_epoch().count()));
    }
  }
  for (const char* folder : {"lua", "assets"}) {
    // A missing folder sets ec and skips the loop, so a project without lua/ or assets/ still gets
    // a fingerprint.
    fs::recursive_directory_iterator it(project_ / folder, fs::directory_options::follow_directory_symlink, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      hash = mix(hash, it->path().string());
      if (it->is_regular_file(ec)) {
        hash = mix(hash, it->file_size(ec));
        hash = mix(hash, static_cast<uint64_t>(it->last_write_time(ec).time_since_epoch().count()));
      }
    }
  }
  return hash;
}

std::optional<fs::path> ContentRun::pack(bool toTerminal) {
  const fs::path out = work_ / ("build-" + std::to_string(++builds_));
  if (toTerminal) {
    if (pack::packAndReport(project_.string(), out.string()) != 0) return std::nullopt;
    return out / "package";
  }
  const pack::PackResult result = pack::packContent(project_.string(), out.string());
  if (!result.ok()) {
    for (const auto& error : result.errors) engine::Debug::LogError("[watch] {0}", error.ToString());
    engine::Debug::LogError("[watch] {0} does not pack; the running game goes on", project_.string());
    return std::nullopt;
  }
  return out / "package";
}

void ContentRun::poll() {
  const auto now = std::chrono::steady_clock::now();
  if (now < nextLook_) return;
  nextLook_ = now + kLookEvery;
  const uint64_t current = fingerprint();
  if (current == seen_) return;
  // Stored before packing, so a project that fails to pack is not tried again until another
  // change.
  seen_ = current;
  auto package = pack(false);
  if (!package) return;
  std::error_code ec;
  // package_ is build-N/package, so its parent is the whole previous build: once build-2 has
  // packed, build-1 goes.
  fs::remove_all(package_.parent_path(), ec);
  package_ = *package;
  engine::Application::setStreamingAssetsPath(package_.string());
  std::printf("[watch] %s changed: restarting with the new content\n", project_.string().c_str());
  std::fflush(stdout);
  shell::GameReloader::RestartGame();
}

}  // namespace gameshell
