// File checksum throughput on a cached 256 MB file against memcpy of the same size, run side by side with
// as many threads as the checksum uses (each copies its own slice, as each checksum thread hashes its own
// segment), and single-threaded for reference; prints the ratio of the two like-for-like throughputs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "shell/assets/AssetKit.h"
#include "shell/assets/Crc32.h"
#include "support/RecordingReporter.h"

namespace {

constexpr std::size_t FileSize = 256u << 20;
std::string createdFile;  // removed at the end
std::uint32_t fileCrc = 0;  // the CRC-32 of its bytes, computed in memory

const std::string& cachedFile() {
  static const std::string path = [] {
    auto file = (std::filesystem::temp_directory_path() / "checksum_bench_256mb").string();
    std::string bytes(FileSize, '\0');
    std::mt19937_64 random(11);
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
      std::uint64_t word = random();
      std::memcpy(&bytes[i], &word, 8);
    }
    if (!engine::files::writeAtomic(file, bytes)) std::abort();
    createdFile = file;
    fileCrc = shell::Crc32::Compute(bytes);
    shell::AssetKit::ComputeFileChecksum(file);  // warms the page cache
    return file;
  }();
  return path;
}

void ComputeFileChecksum(benchmark::State& state) {
  const std::string& path = cachedFile();
  for (auto _ : state) {
    auto checksum = shell::AssetKit::ComputeFileChecksum(path);
    if (!checksum || *checksum != fileCrc) state.SkipWithError("checksum failed or wrong");
    benchmark::DoNotOptimize(checksum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize));
}

// memcpy of 256 MB on state.range(0) threads, each copying one slice (the caller's thread included).
void Memcpy(benchmark::State& state) {
  const auto threads = static_cast<std::size_t>(state.range(0));
  auto from = std::make_unique<char[]>(FileSize);
  auto to = std::make_unique<char[]>(FileSize);
  std::memset(from.get(), 1, FileSize);
  std::memset(to.get(), 2, FileSize);  // both buffers are mapped before timing
  const std::size_t slice = FileSize / threads;
  auto copy = [&](std::size_t k) {
    std::size_t length = k + 1 == threads ? FileSize - k * slice : slice;
    std::memcpy(to.get() + k * slice, from.get() + k * slice, length);
  };
  for (auto _ : state) {
    std::vector<std::jthread> helpers;
    for (std::size_t k = 1; k < threads; ++k) helpers.emplace_back(copy, k);
    copy(0);
    helpers.clear();  // joins
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize));
}

BENCHMARK(ComputeFileChecksum)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Memcpy)->Arg(1)->Arg(static_cast<int>(shell::AssetKit::ChecksumThreads()))->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  engine::Debug::setConsoleOutput(false);
  benchmark::Initialize(&argc, argv);
  bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double checksumTime = reporter.Find("ComputeFileChecksum");
  const unsigned threads = shell::AssetKit::ChecksumThreads();
  double memcpyTime = reporter.Find("Memcpy/" + std::to_string(threads));
  double memcpyOne = reporter.Find("Memcpy/1");
  if (checksumTime > 0 && memcpyTime > 0) {
    std::printf("\nchecksum throughput (%u threads) / memcpy throughput (%u threads) on 256 MB: %.2fx (goal >= 0.8x)\n",
                threads, threads, memcpyTime / checksumTime);
    if (memcpyOne > 0) std::printf("memcpy on 1 thread for reference: %.2fx the checksum's time\n", memcpyOne / checksumTime);
  }
  if (!createdFile.empty()) std::filesystem::remove(createdFile);
  benchmark::Shutdown();
  return 0;
}
