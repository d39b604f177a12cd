#pragma once

#include <rapidjson/rapidjson.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "shell/assets/XChecklistConfig.h"

namespace shell::checklist {

// Reads the checklist file with RapidJSON's SAX reader, straight into records. Strict where the
// format is: a value of the wrong type or range, a field named twice in one object, malformed JSON,
// nesting beyond engine::JsonText::kMaxDepth, or a bundle or script name that is not a single safe path
// component makes the whole document unreadable. Members that no field bears are skipped whatever they
// hold and however often they appear; a null text reads as absent.
class XChecklistConfigReader {
 public:
  // Parses `text` in place (its bytes are overwritten; nothing read keeps pointing into it). On failure
  // `error` names what was wrong.
  static std::optional<XChecklistConfig> Read(std::string& text, std::string& error);
  // Reads the file through a mapping whose pages are handed back behind the reader, so the whole text
  // is never resident; refuses anything but a regular file.
  static std::optional<XChecklistConfig> ReadFile(const std::string& path, std::string& error);

  // SAX events, called by rapidjson::Reader.
  bool Null() { return OnValue({Kind::Null}); }
  bool Bool(bool) { return OnValue({Kind::Bool}); }
  bool Int(int value) { return Int64(value); }
  bool Uint(unsigned value) { return OnValue({Kind::Unsigned, value}); }
  bool Int64(std::int64_t value);
  bool Uint64(std::uint64_t value) { return OnValue({Kind::Unsigned, value}); }
  bool Double(double) { return OnValue({Kind::Fraction}); }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return OnValue({Kind::Fraction}); }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    return OnValue({Kind::String, 0, std::string_view(text, length)});
  }
  bool StartObject() { return OnValue({Kind::Object}); }
  bool StartArray() { return OnValue({Kind::Array}); }
  bool Key(const char* text, rapidjson::SizeType length, bool copy);
  bool EndObject(rapidjson::SizeType memberCount);
  bool EndArray(rapidjson::SizeType elementCount);

 private:
  enum class Where { Document, Root, RootValue, List, Record, RecordValue, Names, Skip, Done };
  enum class List { None, Bundles, Scripts, Scenes, SpritePacks, BundleRules };
  enum class Field {
    Unknown,
    // members of the document
    Version, Bundles, Scripts, Scenes, SpritePacks, BundleRules,
    // members of records
    Name, Checksum, Location, Size, Sha256, Dependencies, CacheType, BundleType, InBundle, RealName, Packable,
    Directory, Rule,
  };
  // One JSON value as it starts; integers that RapidJSON reads exactly arrive as Unsigned or Negative.
  enum class Kind { Null, Bool, Unsigned, Negative, Fraction, String, Object, Array };
  struct Value {
    Kind kind;
    std::uint64_t magnitude = 0;
    std::string_view text = {};
  };

  // What one read allocates for its bundles and scripts: the records in blocks and their names (and
  // dependency names) in chunks of text, so a million records cost a few hundred allocations and free
  // in as many. Each record is a std::shared_ptr aliasing into it, so it lives while any record does.
  class RecordStorage {
   public:
    template <class T>
    static std::shared_ptr<T> New(const std::shared_ptr<RecordStorage>& storage) {
      return std::shared_ptr<T>(storage, storage->BlocksOf<T>().Next());
    }
    // A NUL-terminated copy that lives as long as the storage.
    Text Store(std::string_view text);

   private:
    template <class T>
    struct Blocks {
      std::vector<std::unique_ptr<T[]>> blocks;
      std::size_t used = 0;
      std::size_t capacity = 0;
      T* Next() {
        if (used == capacity) {
          capacity = capacity == 0 ? 64 : std::min<std::size_t>(capacity * 2, 16384);
          blocks.push_back(std::make_unique<T[]>(capacity));
          used = 0;
        }
        return &blocks.back()[used++];
      }
    };
    template <class T>
    Blocks<T>& BlocksOf() {
      if constexpr (std::is_same_v<T, Bundle>) return _bundles;
      else return _scripts;
    }

    std::vector<std::unique_ptr<char[]>> _chunks;  // declared first: records go first
    char* _free = nullptr;
    std::size_t _left = 0;
    Blocks<Bundle> _bundles;
    Blocks<Script> _scripts;
  };

  XChecklistConfigReader() = default;
  template <unsigned Flags, class Stream>
  static std::optional<XChecklistConfig> ReadStream(Stream& stream, std::size_t start, std::size_t size,
                                                    std::string& error, const std::function<void()>& progress = {});

  static constexpr std::uint32_t FieldBit(Field field) {
    return field == Field::Unknown ? 0 : 1u << static_cast<int>(field);
  }
  // The field that a member name stands for in the document or in a record of any kind.
  static Field FieldOf(std::string_view key);
  // The fields of the document, and those of one kind of record (a member of another kind is unknown
  // there), as sets of FieldBit.
  static std::uint32_t RootFields();
  static std::uint32_t RecordFields(List list);
  static std::string_view ListName(List list);

  // Every value's way in; kept to a dispatch (the work is in the functions below) so that the call
  // stays cheap for the million values of a large checklist.
  bool OnValue(const Value& value);
  bool AddName(const Value& value);
  bool RootMember(const Value& value);
  bool RecordMember(const Value& value);
  bool StartRecord();
  bool EndRecord();
  bool SkipOrReturn(const Value& value, Where returnTo);
  // The error paths, apart so that the hot paths around them need no stack frame of their own.
  [[gnu::cold]] bool Repeated(std::string_view key);
  [[gnu::cold]] bool UnsafeName();
  bool ReadInt32(const Value& value, std::int32_t& out);
  bool ReadUint32(const Value& value, std::uint32_t& out);
  bool ReadText(const Value& value, std::string& out);
  bool ReadText(const Value& value, Text& out);
  template <class Names>
  bool ReadNames(const Value& value, std::optional<Names>& out, Names*& target);
  template <class Enum>
  bool ReadEnum(const Value& value, Enum& out) {
    std::int32_t number = 0;
    if (!ReadInt32(value, number)) return false;
    out = static_cast<Enum>(number);
    return true;
  }
  [[gnu::cold]] bool Fail(std::string_view expected);
  [[gnu::cold]] bool TooDeep();
  std::string Position() const;

  XChecklistConfig _config;
  std::string _error;
  Where _where = Where::Document;
  Where _afterSkip = Where::Root;
  int _skipDepth = 0;
  List _list = List::None;
  std::uint32_t _recordFields = 0;  // FieldBit of each field of the list's kind of record
  Field _field = Field::Unknown;
  std::size_t _recordIndex = 0;
  std::size_t _nameIndex = 0;
  std::uint32_t _rootSeen = 0;    // bit per known member of the document already read
  std::uint32_t _recordSeen = 0;  // the same for the record being read
  File* _file = nullptr;  // the bundle or script being read
  Bundle* _bundle = nullptr;
  SceneRecord* _scene = nullptr;
  SpritePack* _spritePack = nullptr;
  BundlePackRule* _rule = nullptr;
  // The list of names being read (one of the two), and its names read so far.
  NameList* _dependencies = nullptr;
  std::vector<std::string>* _packable = nullptr;
  std::vector<Text> _pendingNames;
  std::shared_ptr<RecordStorage> _storage = std::make_shared<RecordStorage>();
  const std::function<void()>* _progress = nullptr;  // called every few thousand records
};

}  // namespace shell::checklist
