#include "shell/assets/AssetKit.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/engine/SignalStack.h"
#include "shell/assets/Crc32.h"
#include "shell/assets/HexDigest.h"

namespace shell {
namespace {

// Big enough to amortise the system call, small enough that the block is still in cache when hashed.
constexpr std::size_t ChecksumBlockSize = 128 * 1024;
// One thread copies bytes out of the page cache and hashes them at about half the speed of memcpy, so
// a large file is split into segments hashed on up to this many threads at once, and their CRCs are
// combined into the file's. Below two segments' worth of bytes a file is read on the calling thread.
constexpr std::uint64_t ChecksumSegmentSize = 16u << 20;
constexpr unsigned ChecksumMaxThreads = 4;
constexpr char32_t ReplacementCharacter = 0xFFFD;

// Decodes one UTF-8 sequence at text[i] and advances i; a malformed byte decodes as U+FFFD on its own.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) length = 2, cp = lead & 0x1F, minimum = 0x80;
  else if ((lead & 0xF0) == 0xE0) length = 3, cp = lead & 0x0F, minimum = 0x800;
  else if ((lead & 0xF8) == 0xF0) length = 4, cp = lead & 0x07, minimum = 0x10000;
  if (length == 0 || i + length > text.size()) {
    ++i;
    return ReplacementCharacter;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return ReplacementCharacter;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return ReplacementCharacter;
  }
  i += length;
  return cp;
}

// The CRC-32 of the bytes of a file from `offset` on: `length` of them, or fewer where the file ends.
// Without an offset it reads on from the descriptor's position, which serves pipes and devices too.
struct SegmentChecksum {
  std::uint32_t crc = 0;
  std::uint64_t length = 0;  // bytes read
  int error = 0;             // errno of a failed read, or 0
};

SegmentChecksum checksumSegment(int fd, std::optional<std::uint64_t> offset, std::uint64_t length) {
  auto block = std::make_unique_for_overwrite<std::uint8_t[]>(ChecksumBlockSize);
  Crc32 crc;
  SegmentChecksum result;
  while (result.length < length) {
    auto want = static_cast<std::size_t>(std::min<std::uint64_t>(ChecksumBlockSize, length - result.length));
    ssize_t n = offset ? ::pread(fd, block.get(), want, static_cast<off_t>(*offset + result.length))
                       : ::read(fd, block.get(), want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.error = errno;
      break;
    }
    if (n == 0) break;
    crc.Update(block.get(), static_cast<std::size_t>(n));
    result.length += static_cast<std::uint64_t>(n);
  }
  result.crc = crc.Complete();
  return result;
}

// The file's CRC-32 from `count` segments hashed at once; the last one reads on to wherever the file
// ends. Nothing (with `error` set) when a read fails, and nothing with `error` 0 when an inner segment
// came up short, that is when the file shrank while it was read.
std::optional<std::uint32_t> checksumInSegments(int fd, std::uint64_t size, unsigned count, int& error) {
  std::uint64_t segment = size / count;
  std::vector<SegmentChecksum> parts(count);
  auto hash = [&](unsigned k) {
    parts[k] = checksumSegment(fd, k * segment, k + 1 == count ? UINT64_MAX : segment);
  };
  {
    std::vector<std::jthread> helpers;
    for (unsigned k = 1; k < count; ++k) {
      try {
        helpers.push_back(engine::startThread<std::jthread>([&hash, k] { hash(k); }));
      } catch (const std::system_error&) {
        hash(k);  // no thread to spare: this one does that segment too
      }
    }
    hash(0);
  }  // the helpers join here
  error = 0;
  for (const auto& part : parts) {
    if (part.error != 0) {
      error = part.error;
      return std::nullopt;
    }
  }
  std::uint32_t crc = parts[0].crc;
  for (unsigned k = 1; k < count; ++k) {
    if (parts[k - 1].length != segment) return std::nullopt;
    crc = static_cast<std::uint32_t>(crc32_combine(crc, parts[k].crc, static_cast<z_off_t>(parts[k].length)));
  }
  return crc;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    int value = text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0
                    ? hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])
                    : 0;
    if (value > 0) {  // "%00" stays as written: a path never holds NUL
      out += static_cast<char>(value);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The file path that a package address names: the path itself, or the path of a file:// URL.
// Nothing for a URL of any other scheme.
std::optional<std::string> packageFilePath(const std::string& address) {
  constexpr std::string_view FileScheme = "file://";
  if (address.size() >= FileScheme.size() &&
      std::equal(FileScheme.begin(), FileScheme.end(), address.begin(),
                 [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
    std::string_view rest = std::string_view(address).substr(FileScheme.size());
    if (rest.starts_with("localhost/")) rest.remove_prefix(std::string_view("localhost").size());
    return percentDecoded(rest);
  }
  auto scheme = address.find("://");
  if (scheme != std::string::npos && scheme > 0 &&
      std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(scheme),
                  [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; })) {
    return std::nullopt;
  }
  return address;
}

std::optional<std::string> loadFromPackage(const std::string& filePath) {
  auto path = packageFilePath(filePath);
  if (!path) {
    engine::Debug::LogError("[AssetKit.LoadFromStreamingAssets] unsupported address {0}", filePath);
    return std::nullopt;
  }
  return engine::files::read(*path);
}

std::string absoluteForm(std::string_view path) {
  std::string slashed(path);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  std::error_code ec;
  auto absolute = std::filesystem::absolute(slashed, ec);
  if (ec) absolute = slashed;
  return absolute.lexically_normal().generic_string();
}

bool writeJsonFile(const rapidjson::StringBuffer& json, const std::string& path,
                   const std::function<void()>& onComplete) {
  std::string error;
  if (!engine::files::writeAtomic(path, std::string_view(json.GetString(), json.GetSize()), &error)) {
    engine::Debug::LogError("[AssetKit.SerializeToFile] failed to write {0}: {1}", path, error);
    return false;
  }
  if (onComplete) onComplete();
  return true;
}

}  // namespace

std::string AssetKit::Md5Sum(std::string_view text) {
  return Md5Sum(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string AssetKit::Md5Sum(std::span<const std::uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr) != 1) {
    engine::Debug::LogError("[AssetKit.Md5Sum] MD5 is not available");
    return {};
  }
  return hexDigest(digest, size);
}

unsigned AssetKit::ChecksumThreads() {
  return std::min(ChecksumMaxThreads, std::max(1u, std::thread::hardware_concurrency()));
}

std::optional<std::uint32_t> AssetKit::ComputeFileChecksum(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    engine::Debug::LogError("[AssetKit.ComputeFileChecksum] cannot open {0}: {1}", path, std::strerror(errno));
    return std::nullopt;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  struct stat status {};
  std::uint64_t size = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
  unsigned count = static_cast<unsigned>(std::min<std::uint64_t>(size / ChecksumSegmentSize, ChecksumThreads()));
  std::optional<std::uint32_t> crc;
  int error = 0;
  if (count >= 2) crc = checksumInSegments(fd, size, count, error);
  if (!crc && error == 0) {  // a small file, or one that changed under the segments: one pass from the start
    SegmentChecksum whole = checksumSegment(fd, std::nullopt, UINT64_MAX);
    error = whole.error;
    if (error == 0) crc = whole.crc;
  }
  ::close(fd);
  if (error != 0) {
    engine::Debug::LogError("[AssetKit.ComputeFileChecksum] cannot read {0}: {1}", path, std::strerror(error));
    return std::nullopt;
  }
  return crc;
}

std::uint32_t AssetKit::CrcHash(std::string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = nextCodePoint(text, i);
    ascii += cp < 0x80 ? static_cast<char>(cp) : '?';
  }
  return Crc32::Compute(ascii);
}

std::uint32_t AssetKit::CrcHash(std::span<const std::uint8_t> bytes) { return Crc32::Compute(bytes); }

std::int32_t AssetKit::HashString(std::string_view text) {
  std::uint32_t h = 0x811C9DC5u;
  auto mix = [&h](std::uint32_t unit) { h = (h ^ unit) * 0x01000193u; };
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = nextCodePoint(text, i);
    if (cp < 0x10000) {
      mix(cp);
    } else {
      cp -= 0x10000;
      mix(0xD800u + (cp >> 10));
      mix(0xDC00u + (cp & 0x3FFu));
    }
  }
  return static_cast<std::int32_t>(h & 0x7FFFFFFFu);
}

std::optional<std::string> AssetKit::LoadTextFromStreamingAssets(const std::string& filePath) {
  auto text = loadFromPackage(filePath);
  if (text && text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
  return text;
}

std::optional<std::string> AssetKit::StreamingAssetsFilePath(const std::string& filePath) {
  return packageFilePath(filePath);
}

std::optional<std::string> AssetKit::LoadBytesFromStreamingAssets(const std::string& filePath) {
  return loadFromPackage(filePath);
}

bool AssetKit::IsInFolder(std::string_view pathChild, std::string_view pathParent) {
  return absoluteForm(pathChild).starts_with(absoluteForm(pathParent) + "/");
}

bool AssetKit::SerializeToFile(const rapidjson::Value& datas, const std::string& path,
                               const std::function<void()>& onComplete) {
  rapidjson::StringBuffer json;
  JsonWriter writer(json);
  datas.Accept(writer);
  return writeJsonFile(json, path, onComplete);
}

bool AssetKit::SerializeToFile(const std::function<void(JsonWriter&)>& writeDatas, const std::string& path,
                               const std::function<void()>& onComplete) {
  rapidjson::StringBuffer json;
  JsonWriter writer(json);
  writeDatas(writer);
  if (!writer.IsComplete()) {
    engine::Debug::LogError("[AssetKit.SerializeToFile] {0}: the record wrote no complete JSON value", path);
    return false;
  }
  return writeJsonFile(json, path, onComplete);
}

}  // namespace shell
