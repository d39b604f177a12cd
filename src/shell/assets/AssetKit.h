#pragma once

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

// Small utilities for content files: the name hash of scripts, the file checksum of every checklist
// record, blocking reads of files in the application package, a folder test and a JSON file writer.
class AssetKit {
 public:
  using JsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

  // MD5 as 32 lower-case hexadecimal digits; text is hashed as its UTF-8 bytes.
  static std::string Md5Sum(std::string_view text);
  static std::string Md5Sum(std::span<const std::uint8_t> bytes);

  // CRC-32 of the file's bytes, streamed in blocks (a large file in segments on a few threads at once);
  // nothing (with an error log line) when the file cannot be opened or read, so a caller that forgets
  // to check cannot mistake it for a checksum.
  static std::optional<std::uint32_t> ComputeFileChecksum(const std::string& path);
  // The threads that hash one large file at once (each its own segment).
  static unsigned ChecksumThreads();

  // CRC-32 of the text's ASCII encoding: every character outside ASCII counts as one "?".
  static std::uint32_t CrcHash(std::string_view text);
  static std::uint32_t CrcHash(std::span<const std::uint8_t> bytes);

  // 31-bit FNV-1a over the UTF-16 code units of the text (given as UTF-8); never negative.
  static std::int32_t HashString(std::string_view text);

  // Whole file of the application package, read at once: a plain path or a file:// URL. Nothing when
  // it cannot be read. The text form drops a leading UTF-8 byte-order mark.
  static std::optional<std::string> LoadTextFromStreamingAssets(const std::string& filePath);
  static std::optional<std::string> LoadBytesFromStreamingAssets(const std::string& filePath);
  // The plain file that a package address names (a path, or a file:// URL), for readers that stream
  // it; nothing for an address that must be fetched.
  static std::optional<std::string> StreamingAssetsFilePath(const std::string& filePath);

  // Whether pathChild lies below pathParent, both taken as absolute normalised paths; a folder is not
  // inside itself and a parent given with a trailing slash never matches.
  static bool IsInFolder(std::string_view pathChild, std::string_view pathParent);

  // Writes indented JSON to path atomically, then calls onComplete. On failure the file is untouched,
  // onComplete is not called, the error is logged and the result is false.
  static bool SerializeToFile(const rapidjson::Value& datas, const std::string& path,
                              const std::function<void()>& onComplete = {});
  // The same for a record that writes itself: writeDatas must write exactly one JSON value.
  static bool SerializeToFile(const std::function<void(JsonWriter&)>& writeDatas, const std::string& path,
                              const std::function<void()>& onComplete = {});
};

}  // namespace shell
