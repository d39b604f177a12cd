#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/EnumNames.h"
#include "shell/assets/RecordText.h"

namespace shell::checklist {

// The records of the checklist. XChecklist names them as its own members (XChecklist::Bundle, ...).
// Enumerations are stored in the file as their numbers; any 32-bit value read is kept as it is.

enum class Location : std::int32_t { Undownload = 0, Data = 1, Streaming = 2 };
inline constexpr auto kLocationNames = engine::enumNames<Location>(
    {{"Undownload", Location::Undownload}, {"Data", Location::Data}, {"Streaming", Location::Streaming}});
enum class RecordType : std::int32_t { None = 0, Bundle = 1, BundlePackRule = 2, Script = 3, Scene = 4, SpritePack = 5 };
inline constexpr auto kRecordTypeNames = engine::enumNames<RecordType>({{"None", RecordType::None},
                                                                        {"Bundle", RecordType::Bundle},
                                                                        {"BundlePackRule", RecordType::BundlePackRule},
                                                                        {"Script", RecordType::Script},
                                                                        {"Scene", RecordType::Scene},
                                                                        {"SpritePack", RecordType::SpritePack}});
enum class CacheType : std::int32_t { None = 0, InScene = 1, AllTime = 2 };
inline constexpr auto kCacheTypeNames = engine::enumNames<CacheType>(
    {{"None", CacheType::None}, {"InScene", CacheType::InScene}, {"AllTime", CacheType::AllTime}});
enum class BundleType : std::int32_t { Base = 0, Mod = 1 };
inline constexpr auto kBundleTypeNames = engine::enumNames<BundleType>({{"Base", BundleType::Base}, {"Mod", BundleType::Mod}});
enum class BundlePackRuleDefine : std::int32_t {
  PackOneByOne = 0,
  PackToRootFolder = 1,
  PackToParentFolder = 2,
  DoNotPack = 3,
};
inline constexpr auto kBundlePackRuleNames =
    engine::enumNames<BundlePackRuleDefine>({{"PackOneByOne", BundlePackRuleDefine::PackOneByOne},
                                             {"PackToRootFolder", BundlePackRuleDefine::PackToRootFolder},
                                             {"PackToParentFolder", BundlePackRuleDefine::PackToParentFolder},
                                             {"DoNotPack", BundlePackRuleDefine::DoNotPack}});

// Names of other records (a bundle's dependencies), in order.
class NameList : public std::vector<Text> {
 public:
  using std::vector<Text>::vector;
  NameList() = default;
  NameList(const std::vector<std::string>& names) : std::vector<Text>(names.begin(), names.end()) {}

  friend bool operator==(const NameList& a, const std::vector<std::string>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
};

class Record {
 public:
  virtual ~Record() = default;
  RecordType Type() const { return _type; }

 protected:
  explicit Record(RecordType type) : _type(type) {}
  Record(const Record&) = default;
  Record& operator=(const Record&) = default;

 private:
  RecordType _type;
};

// A content file: its stored name is FullName() inside ExternalFolder() or the package's folder.
class File : public Record {
 public:
  Text name;
  std::uint32_t checksum = 0;  // CRC-32 of the file's bytes
  Location location = Location::Undownload;
  std::uint32_t size = 0;
  // SHA-256 of the file's bytes in hexadecimal, from a signed checklist; empty when the record has none.
  Text sha256;

  // The persistent folder that holds files of this kind.
  virtual std::string ExternalFolder() const = 0;
  // name + "." + checksum in decimal.
  std::string FullName() const;
  // Whether name and FullName() are single safe path components (no separator, "..", NUL).
  bool HasSafeFileName() const;

 protected:
  using Record::Record;
};

class Bundle final : public File {
 public:
  Bundle() : File(RecordType::Bundle) {}

  std::optional<NameList> dependencies;  // absent is written as null
  CacheType cacheType = CacheType::None;
  BundleType bundleType = BundleType::Base;

  std::string ExternalFolder() const override { return PersistentFolder(); }
  // Persistent storage joined with "bundle".
  static std::string PersistentFolder();
};

class Script final : public File {
 public:
  Script() : File(RecordType::Script) {}

  std::string ExternalFolder() const override { return PersistentFolder(); }
  // Persistent storage joined with "scripts".
  static std::string PersistentFolder();
};

class SceneRecord final : public Record {
 public:
  SceneRecord() : Record(RecordType::Scene) {}

  std::string name;
  std::string inBundle;  // name of the bundle that holds the scene
};

class SpritePack final : public Record {
 public:
  SpritePack() : Record(RecordType::SpritePack) {}

  std::string name;      // the atlas tag that the engine asks for
  std::string realName;  // asset path of the atlas asset
  std::optional<std::vector<std::string>> packable;  // sprite or directory paths; absent is written as null
};

class BundlePackRule final : public Record {
 public:
  // Directory "/" with PackOneByOne.
  BundlePackRule() : Record(RecordType::BundlePackRule) {}
  // Appends "/" to a directory that does not end with one (rules read from a file keep theirs as written).
  BundlePackRule(std::string directory, BundlePackRuleDefine rule);

  std::string directory = "/";  // asset path prefix
  BundlePackRuleDefine rule = BundlePackRuleDefine::PackOneByOne;
};

// A bundle or script of a new checklist that this device lacks or holds in another version.
struct FileDiff {
  RecordType type = RecordType::None;
  std::shared_ptr<File> local;   // this checklist's record of the same name, or null
  std::shared_ptr<File> remote;  // the new checklist's record itself, not a copy
};

}  // namespace shell::checklist
