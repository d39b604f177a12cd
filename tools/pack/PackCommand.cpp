/*
 * Runs the pack, keygen and sign commands, turning each outcome into terminal text and an exit
 * status of 0 or 1. Packing and signing read the private key first and ask signingTime once, so
 * that the signatures of one run bear the same time. Key generation goes through writeNew, which
 * refuses existing files.
 */
#include "pack/PackCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "pack/PackContent.h"
#include "platform/engine/Files.h"
#include "shell/assets/ContentSignature.h"

namespace pack {
namespace {

// The signing time: SOURCE_DATE_EPOCH when set, so that a build can be reproduced, else now.
std::int64_t signingTime() {
  // An empty variable counts as unset. The whole text must be a number that is not negative:
  // "1700000000" is used, while "12x" stops at the x and "-5" is below zero, so both fall through
  // to the clock.
  if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH"); fixed && *fixed) {
    char* end = nullptr;
    const long long value = std::strtoll(fixed, &end, 10);
    if (*end == '\0' && value >= 0) return value;
  }
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Creates the file for its owner alone; fails when it exists.
bool writeNew(const std::string& path, const std::string& bytes, mode_t mode) {
  // O_EXCL makes the existence test and the creation one step, so a file that appears after the
  // caller's own check is still not overwritten. The umask can only take bits away from the mode.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return false;
  // A short write counts as a failure, and fsync is then skipped.
  const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  // The close comes first in the condition so that the descriptor is released even when the write
  // failed.
  return ::close(fd) == 0 && ok;
}

}  // namespace

int packAndReport(const std::string& src, const std::string& out, const std::optional<std::string>& signKeyFile) {
  std::optional<SigningKey> signing;
  if (signKeyFile) {
    auto pem = engine::files::read(*signKeyFile);
    if (!pem) {
      std::fprintf(stderr, "error: %s: cannot be read\n", signKeyFile->c_str());
      return 1;
    }
    signing = SigningKey{std::move(*pem), signingTime()};
  }
  // The pointer refers into the local optional, which outlives the call; null asks for an unsigned
  // build.
  PackResult result = packContent(src, out, signing ? &*signing : nullptr);
  for (const auto& error : result.errors) std::fprintf(stderr, "error: %s\n", error.ToString().c_str());
  if (!result.ok()) {
    std::fprintf(stderr, "pack: %zu error(s); %s left unchanged\n", result.errors.size(), out.c_str());
    return 1;
  }
  std::printf("packed version %d: %zu bundles, %zu scripts, %zu scenes into %s%s\n", result.version,
              result.bundleCount, result.scriptCount, result.sceneCount, out.c_str(), signing ? ", signed" : "");
  return 0;
}

int keygenAndReport(const std::string& out) {
  const std::string publicPath = out + ".pub";
  std::error_code ec;
  // Both names are tested before a pair is generated, so a leftover public file stops the run
  // before a new private key is written.
  for (const auto& path : {out, publicPath}) {
    if (std::filesystem::exists(path, ec)) {
      std::fprintf(stderr, "error: %s exists already; keygen never overwrites a key\n", path.c_str());
      return 1;
    }
  }
  std::string error;
  auto pair = shell::ContentSignature::GenerateKeyPair(error);
  if (!pair) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  if (!writeNew(out, pair->privatePem, 0600)) {
    std::fprintf(stderr, "error: %s: cannot be written\n", out.c_str());
    return 1;
  }
  if (!writeNew(publicPath, pair->publicPem, 0644)) {
    std::fprintf(stderr, "error: %s: cannot be written\n", publicPath.c_str());
    return 1;
  }
  std::printf("private key: %s (keep it off the build machines)\npublic key: %s\ntrusted key setting: %s\n",
              out.c_str(), publicPath.c_str(), pair->publicBase64.c_str());
  return 0;
}

int signAndReport(const std::string& keyFile, const std::vector<std::string>& files) {
  auto pem = engine::files::read(keyFile);
  if (!pem) {
    std::fprintf(stderr, "error: %s: cannot be read\n", keyFile.c_str());
    return 1;
  }
  const std::int64_t signedAt = signingTime();
  // The first failure ends the run; signatures already written for earlier files stay.
  for (const auto& file : files) {
    auto bytes = engine::files::read(file);
    // This text stands for a failed read; Sign and writeAtomic take the same string to report
    // their own failures.
    std::string error = "cannot be read";
    std::optional<std::string> signature;
    if (bytes) {
      signature = shell::ContentSignature::Sign(*pem, std::filesystem::path(file).filename().string(), *bytes,
                                                signedAt, error);
    }
    const std::string out = file + std::string(shell::ContentSignature::kSuffix);
    // Dropping the signature when its file cannot be written sends both kinds of failure through
    // the one report below.
    if (signature && !engine::files::writeAtomic(out, *signature, &error)) signature.reset();
    if (!signature) {
      std::fprintf(stderr, "error: %s: %s\n", file.c_str(), error.c_str());
      return 1;
    }
    std::printf("signed %s\n", out.c_str());
  }
  return 0;
}

}  // namespace pack
