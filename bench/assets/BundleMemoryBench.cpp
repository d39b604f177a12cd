// Peak memory of loading hostile bundles: `bundle_memory_bench make DIR` writes "claim.bundle" (a tiny
// entry whose directory claims 1 GiB) and "bomb.bundle" (three entries of 1 GiB of zeros, deflated to
// about a megabyte each); `bundle_memory_bench load FILE` opens one and loads every asset in it, then
// prints what each load gave and the process's peak resident memory. Run each load in its own process so
// the peak is that load's.
#include <sys/resource.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/assets/AssetBundle.h"
#include "platform/assets/BundlePrefix.h"
#include "platform/engine/Debug.h"

namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;

void put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

struct Entry {
  std::string name;
  std::string data;  // as stored
  uint32_t crc = 0;
  uint64_t size = 0;  // as the directory claims it
  uint16_t method = 8;
};

// A ZIP archive of `entries` behind the bundle prefix of `bundleName`, written by hand so the directory
// may claim what it likes.
std::string archive(const std::string& bundleName, const std::vector<Entry>& entries) {
  std::string out = engine::BundlePrefix::bytes(bundleName), directory;
  const size_t start = out.size();
  for (const Entry& e : entries) {
    const uint64_t at = out.size() - start;
    auto header = [&](std::string& to, bool central) {
      put(to, central ? 0x02014b50 : 0x04034b50, 4);
      if (central) put(to, 20, 2);
      put(to, 20, 2);
      put(to, 0, 2);
      put(to, e.method, 2);
      put(to, 0, 4);  // time and date
      put(to, e.crc, 4);
      put(to, e.data.size(), 4);
      put(to, e.size, 4);
      put(to, e.name.size(), 2);
      put(to, 0, 2);
      if (central) {
        put(to, 0, 2);
        put(to, 0, 2);
        put(to, 0, 2);
        put(to, 0, 4);
        put(to, at, 4);
      }
      to += e.name;
    };
    header(out, false);
    out += e.data;
    header(directory, true);
  }
  const uint64_t directoryAt = out.size() - start;
  out += directory;
  put(out, 0x06054b50, 4);
  put(out, 0, 4);
  put(out, entries.size(), 2);
  put(out, entries.size(), 2);
  put(out, directory.size(), 4);
  put(out, directoryAt, 4);
  put(out, 0, 2);
  return out;
}

// 1 GiB of zeros as a raw deflate stream, made a megabyte at a time.
Entry zeros(const std::string& name) {
  Entry e{name, {}, 0, kGiB, 8};
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::vector<unsigned char> in(1 << 20, 0), out(1 << 20);
  for (uint64_t done = 0; done < kGiB; done += in.size()) {
    e.crc = static_cast<uint32_t>(crc32(e.crc, in.data(), static_cast<uInt>(in.size())));
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(in.size());
    const int flush = done + in.size() >= kGiB ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      e.data.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return e;
}

bool write(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
  return static_cast<bool>(file);
}

long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[1] : "";
  if (mode == "make") {
    const std::string dir = argv[2];
    Entry claim{"assets/bundledres/claim.txt", "hello", 0, kGiB, 0};
    claim.crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(claim.data.data()), 5));
    Entry bomb = zeros("assets/bundledres/a.txt");
    std::vector<Entry> three{bomb, bomb, bomb};
    three[1].name = "assets/bundledres/b.txt";
    three[2].name = "assets/bundledres/c.txt";
    return write(dir + "/claim.bundle", archive("claim", {claim})) && write(dir + "/bomb.bundle", archive("bomb", three))
               ? 0
               : 1;
  }
  if (mode == "load") {
    const std::string path = argv[2];
    const std::string stem = path.substr(path.find_last_of('/') + 1, path.rfind('.') - path.find_last_of('/') - 1);
    std::string error;
    auto bundle = engine::AssetBundle::LoadFromFile(path, engine::BundlePrefix::length(stem), &error);
    if (!bundle) {
      std::printf("cannot open %s: %s\n", path.c_str(), error.c_str());
      return 1;
    }
    int loaded = 0;
    for (const auto& name : bundle->GetAllAssetNames()) loaded += bundle->LoadAsset(name) ? 1 : 0;
    std::printf("%s: %d of %zu assets loaded, peak resident memory %.1f MiB\n", path.c_str(), loaded,
                bundle->GetAllAssetNames().size(), peakKiB() / 1024.0);
    bundle->Unload(true);
    return 0;
  }
  std::fprintf(stderr, "usage: bundle_memory_bench make DIR | load FILE\n");
  return 2;
}
