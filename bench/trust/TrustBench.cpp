// What trusted content costs, each figure measured side by side with its rival in one run, five rounds
// interleaved (min / median / max):
// - checking a downloaded file by SHA-256 and CRC-32 against the CRC-32 check alone, per GB (a cached
//   256 MB file; the CRC-32 is the shell's multi-threaded file checksum);
// - checking the signature of a signed 100,000-record server checklist, against parsing it;
// - switching to installed content of 100,000 records with the checks that keep damaged content from
//   running, against loading the checklist and rebuilding the bundle table alone (goal: at most 1.1x).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "shell/assets/AssetKit.h"
#include "shell/assets/BundleRuntimeManager.h"
#include "shell/assets/ContentSignature.h"
#include "shell/assets/Sha256.h"
#include "shell/assets/XChecklist.h"
#include "shell/assets/XLoader.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// Odd, so that the sorted middle element is a true median, and at least one, since min() and max()
// dereference the result of a search that must not be over an empty vector.
constexpr int kRounds = 5;

// The clock is monotonic, so a change of the system time cannot distort a figure. Whatever the
// callable does is charged to it, so set-up belongs outside the lambda.
double seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Holds one value in seconds per round, in round order; fileDigests relies on that order to pair
// the rounds of two series.
struct Figures {
  std::vector<double> values;
  double min() const { return *std::min_element(values.begin(), values.end()); }
  double max() const { return *std::max_element(values.begin(), values.end()); }
  // Sorts a copy so that values keeps its round order. With five rounds the index is 5 / 2 = 2,
  // the third smallest.
  double median() const {
    auto sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

// The figures are in seconds and scale turns them into the printed unit: 0.25 with a scale of 1000
// prints as 250.00 ms.
void print(const char* what, const Figures& f, const char* unit, double scale) {
  std::printf("  %-52s min %8.2f  median %8.2f  max %8.2f %s\n", what, f.min() * scale, f.median() * scale,
              f.max() * scale, unit);
}

// The fixed seed makes the same bytes on every run. Only whole 8-byte words are filled, so a size
// of 12 would leave the last 4 bytes zero; the 256 MB used here divides evenly.
std::string randomBytes(size_t size, uint64_t seed) {
  std::string bytes(size, '\0');
  std::mt19937_64 random(seed);
  for (size_t i = 0; i + 8 <= size; i += 8) {
    const uint64_t word = random();
    std::memcpy(&bytes[i], &word, 8);
  }
  return bytes;
}

void fileDigests(const fs::path& folder) {
  constexpr size_t kSize = size_t{256} << 20;
  const std::string path = (folder / "download").string();
  const std::string bytes = randomBytes(kSize, 1);
  if (!engine::files::writeAtomic(path, bytes)) std::abort();
  const uint32_t crc = *shell::AssetKit::ComputeFileChecksum(path);  // also warms the page cache
  const std::string digest = shell::Sha256::Hex(bytes);
  Figures crcOnly, both;
  for (int round = 0; round < kRounds; ++round) {
    // The comparison is part of the timed work and proves that the checksum was really computed; a
    // read that yields no value also differs from crc and aborts.
    crcOnly.values.push_back(seconds([&] {
      if (shell::AssetKit::ComputeFileChecksum(path) != crc) std::abort();
    }));
    both.values.push_back(seconds([&] {
      if (shell::AssetKit::ComputeFileChecksum(path) != crc || shell::Sha256::OfFile(path) != digest) std::abort();
    }));
  }
  // Differences are taken within a round, where both sides ran back to back, so slow drift of the
  // machine largely cancels. Their median need not equal the difference of the two medians, and
  // noise could make a single value negative.
  Figures extra;
  for (int i = 0; i < kRounds; ++i) extra.values.push_back(both.values[i] - crcOnly.values[i]);
  // Converts seconds per file to milliseconds per GB: 1024 MB / 256 MB = 4, times 1000 = 4000, so
  // 0.05 s for the file prints as 200 ms/GB.
  const double perGB = double(1 << 30) / double(kSize) * 1000;
  std::printf("downloaded file check, %zu MB cached, ms per GB:\n", kSize >> 20);
  print("CRC-32 alone", crcOnly, "ms/GB", perGB);
  print("CRC-32 and SHA-256", both, "ms/GB", perGB);
  print("cost of the SHA-256", extra, "ms/GB", perGB);
  std::printf("  CRC-32 and SHA-256 / CRC-32 alone (medians): %.2fx\n", both.median() / crcOnly.median());
  fs::remove(path);
}

// Builds a deterministic list in which even indices become bundles and odd ones scripts, so
// 100,000 records give 50,000 of each, the count bootWithDamageChecks tests for.
shell::XChecklist::XChecklistConfig bigConfig(int records) {
  shell::XChecklist::XChecklistConfig config;
  config.version = 2;
  config.listsBundles = config.listsScripts = true;
  for (int i = 0; i < records; ++i) {
    // Digest of the index, not of any file's contents; it gives each record a distinct value of
    // realistic length.
    const std::string digest = shell::Sha256::Hex(std::to_string(i));
    if (i % 2 == 0) {
      auto bundle = std::make_shared<shell::XChecklist::Bundle>();
      bundle->name = "ui_panels_panel" + std::to_string(i);
      bundle->checksum = 1000000u + static_cast<uint32_t>(i);
      // Must equal the length of the contents bootWithDamageChecks writes: "bundle!" and "script!"
      // are 7 bytes each.
      bundle->size = 7;
      bundle->location = shell::XChecklist::Location::Data;
      bundle->dependencies = std::vector<std::string>{"ui_common"};
      bundle->sha256 = digest;
      config.bundles.push_back(bundle);
    } else {
      auto script = std::make_shared<shell::XChecklist::Script>();
      script->name = shell::AssetKit::Md5Sum(std::to_string(i));
      script->checksum = 2000000u + static_cast<uint32_t>(i);
      script->size = 7;
      script->location = shell::XChecklist::Location::Data;
      script->sha256 = digest;
      config.scripts.push_back(script);
    }
  }
  return config;
}

void checklistSignature() {
  const std::string text = bigConfig(100000).ToJson(false);
  std::string error;
  const auto pair = shell::ContentSignature::GenerateKeyPair(error);
  // Signing happens once, outside the timing. Verify below has to be given the same name and the
  // same text, or the run aborts.
  const auto signature = shell::ContentSignature::Sign(pair->privatePem, "checklist.2", text, 1, error);
  const std::vector<std::string> keys = {*shell::ContentSignature::ParsePublicKey(pair->publicPem, error)};
  Figures verify, parse;
  for (int round = 0; round < kRounds; ++round) {
    verify.values.push_back(seconds([&] {
      if (!shell::ContentSignature::Verify(keys, "checklist.2", text, *signature, error)) std::abort();
    }));
    parse.values.push_back(seconds([&] {
      if (!shell::XChecklist::XChecklistConfig::Parse(text, &error)) std::abort();
    }));
  }
  std::printf("server checklist of 100,000 records (%.1f MB), ms:\n", double(text.size()) / (1 << 20));
  print("signature check", verify, "ms", 1000);
  print("parse, for reference", parse, "ms", 1000);
  std::printf("  signature check / parse (medians): %.2fx\n", verify.median() / parse.median());
}

void bootWithDamageChecks(const fs::path& folder) {
  const fs::path persistent = folder / "persistent", package = folder / "package";
  fs::create_directories(persistent / "bundle");
  fs::create_directories(persistent / "scripts");
  fs::create_directories(package);
  engine::Application::setPersistentDataPath(persistent.string());
  engine::Application::setStreamingAssetsPath(package.string());
  auto config = bigConfig(100000);
  for (const auto& bundle : config.bundles) engine::files::writeAtomic((persistent / "bundle" / bundle->FullName()).string(), "bundle!");
  for (const auto& script : config.scripts) engine::files::writeAtomic((persistent / "scripts" / script->FullName()).string(), "script!");
  const std::string installed = (persistent / "checklist").string();
  if (!engine::files::writeAtomic(installed, config.ToJson(false))) std::abort();
  // The package ships an empty list, so the 100,000 records can only come from the persistent
  // folder.
  shell::XChecklist::CreateEmpty()->Save((package / "checklist").string(), false);

  // Settled folders, as on a device that has not updated since its last start.
  const auto past = fs::file_time_type::clock::now() - std::chrono::seconds(10);
  // Has to come after all the writes above, because adding a file to a folder renews the folder's
  // modification time.
  for (const auto& path : {persistent / "bundle", persistent / "scripts", fs::path(installed)}) fs::last_write_time(path, past);
  const std::string stamp = (persistent / "content_checked").string();
  Figures plain, full, stamped;
  for (int round = 0; round < kRounds; ++round) {
    // The baseline bypasses XLoader::Initialize and does only the two steps that any start needs.
    plain.values.push_back(seconds([&] {
      shell::XLoader::CurrentCheckList = shell::XChecklist::CreateFromFile(installed);
      shell::BundleRuntimeManager::Instance().Initialize();
    }));
    if (shell::XLoader::CurrentCheckList->GetPacks().size() != 50000) std::abort();
    // Without the stamp the next Initialize has to do the full check. In the first round there is
    // none yet, and removing a missing file is no error.
    fs::remove(stamp);
    full.values.push_back(seconds([&] { shell::XLoader::Initialize(true); }));
    if (shell::XLoader::CurrentCheckList->Version() != 2 || !fs::exists(stamp)) std::abort();
    // Depends on the stamp that the full run just before has left, so these two measurements
    // cannot change places.
    stamped.values.push_back(seconds([&] { shell::XLoader::Initialize(true); }));
    if (shell::XLoader::CurrentCheckList->Version() != 2) std::abort();  // whole: the installed content serves
  }
  std::printf("switching to installed content of 100,000 records, ms:\n");
  print("checklist and bundle table alone", plain, "ms", 1000);
  print("with the damage checks, folders unchanged (stamp)", stamped, "ms", 1000);
  print("with the damage checks, first start after a change", full, "ms", 1000);
  // A plain median of 100 ms and a stamped one of 108 ms print as 1.08x. The goal is only printed;
  // missing it does not change the exit code.
  std::printf("  with checks / without (medians): %.2fx unchanged (goal <= 1.1x), %.2fx after a change\n",
              stamped.median() / plain.median(), full.median() / plain.median());
  // The list is dropped first, so that Initialize runs without the large checklist.
  shell::XLoader::CurrentCheckList.reset();
  shell::BundleRuntimeManager::Instance().Initialize();
}

}  // namespace

int main() {
  engine::Debug::setConsoleOutput(false);
  // The process id keeps runs at the same time out of each other's files.
  const fs::path folder = fs::temp_directory_path() / ("trust_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fileDigests(folder);
  checklistSignature();
  bootWithDamageChecks(folder);
  fs::remove_all(folder);
  return 0;
}
