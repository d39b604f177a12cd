#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace gameshell {

// `gameshell run --content DIR`: the project packed into a temporary folder for the run, and with
// `--watch` packed again and the game restarted in place whenever a file of the project changes. A pack
// error is logged and the running game goes on. The temporary folder goes with the object.
class ContentRun {
 public:
  // Packs `project`; none (after the pack errors on standard error) when it does not pack.
  static std::optional<ContentRun> Start(const std::filesystem::path& project);
  ~ContentRun();
  ContentRun(ContentRun&& other) noexcept;
  ContentRun& operator=(ContentRun&&) = delete;
  ContentRun(const ContentRun&) = delete;

  const std::filesystem::path& packageDir() const { return package_; }
  // The folder that names the default data folder when the project has no identifier.
  const std::filesystem::path& project() const { return project_; }

  // Once a frame: at most twice a second, looks for changed files; repacks and restarts when it finds some.
  void poll();

 private:
  ContentRun(std::filesystem::path project, std::filesystem::path work);
  // The project's files (content.json, gateway.json, lua/, assets/) as names, sizes and times.
  uint64_t fingerprint() const;
  // Packs into a new folder under the work folder; its package folder, or none after logging why.
  std::optional<std::filesystem::path> pack(bool toTerminal);

  std::filesystem::path project_;
  std::filesystem::path work_;
  std::filesystem::path package_;
  int builds_ = 0;
  uint64_t seen_ = 0;
  std::chrono::steady_clock::time_point nextLook_{};
};

}  // namespace gameshell
