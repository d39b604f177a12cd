#include "shell/assets/XChecklistConfigReader.h"

#include <fmt/format.h>
#include <fcntl.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/engine/Files.h"
#include "platform/engine/JsonText.h"

namespace shell::checklist {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kRecordsPerProgress = 4096;  // a power of two
constexpr std::size_t kTextChunkSize = 1 << 20;

}  // namespace

template <unsigned Flags, class Stream>
std::optional<XChecklistConfig> XChecklistConfigReader::ReadStream(Stream& stream, std::size_t start,
                                                                   std::size_t size, std::string& error,
                                                                   const std::function<void()>& progress) {
  XChecklistConfigReader handler;
  handler._progress = &progress;
  rapidjson::Reader reader;
  // The reader's recursive descent is safe here: it calls the handler at the start of every object and
  // array before it descends, and the handler refuses any nesting deeper than the format's four levels
  // plus kMaxDepth for skipped members, so the stack stays bounded (and the recursive reader is a
  // third faster than the iterative one).
  reader.Parse<Flags>(stream, handler);
  if (reader.HasParseError()) {
    error = reader.GetParseErrorCode() == rapidjson::kParseErrorTermination && !handler._error.empty()
                ? handler._error
                : fmt::format("malformed JSON at offset {0}: {1}", start + reader.GetErrorOffset(),
                              rapidjson::GetParseError_En(reader.GetParseErrorCode()));
    return std::nullopt;
  }
  // The reader takes a NUL byte for the end of the text; anything after it would go unread.
  if (start + stream.Tell() != size) {
    error = fmt::format("malformed JSON at offset {0}: NUL byte in the document", start + stream.Tell());
    return std::nullopt;
  }
  return std::move(handler._config);
}

std::optional<XChecklistConfig> XChecklistConfigReader::Read(std::string& text, std::string& error) {
  std::size_t start = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;  // tolerated
  rapidjson::InsituStringStream stream(text.data() + start);
  return ReadStream<rapidjson::kParseInsituFlag>(stream, start, text.size(), error);
}

namespace {

// A file mapped for reading, followed by at least one NUL byte (the reader's end of text) and readable
// up to the next 16-byte boundary (RapidJSON's SIMD scanning loads aligned blocks). The pages already
// read can be handed back as the reader goes, so the whole text never stays resident.
class MappedFile {
 public:
  // False with `error` set when the file cannot be mapped.
  bool Map(int fd, std::size_t size, std::string& error) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    _span = (size + 1 + page - 1) / page * page;
    // Zero pages first, then the file over their start: the bytes after its end read as NUL even when
    // its size is a multiple of the page size.
    void* region = ::mmap(nullptr, _span, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) {
      error = std::strerror(errno);
      return false;
    }
    _base = static_cast<char*>(region);
    if (::mmap(_base, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
      error = std::strerror(errno);
      return false;
    }
    ::madvise(_base, size, MADV_SEQUENTIAL);
    _page = page;
    return true;
  }
  ~MappedFile() {
    if (_base) ::munmap(_base, _span);
  }

  const char* data() const { return _base; }
  // Drops the pages wholly before `offset` from this process's memory (the page cache keeps them).
  void ReleaseBefore(std::size_t offset) {
    std::size_t end = offset / _page * _page;
    if (end <= _released) return;
    ::madvise(_base + _released, end - _released, MADV_DONTNEED);
    _released = end;
  }

 private:
  char* _base = nullptr;
  std::size_t _span = 0;
  std::size_t _page = 4096;
  std::size_t _released = 0;
};

}  // namespace

std::optional<XChecklistConfig> XChecklistConfigReader::ReadFile(const std::string& path, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = fmt::format("cannot open {0}: {1}", path, std::strerror(errno));
    return std::nullopt;
  }
  struct ::stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = fmt::format("{0} is not a regular file", path);
    return std::nullopt;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  if (size == 0) {
    ::close(fd);
    std::string empty;
    return Read(empty, error);
  }
  MappedFile file;
  std::string reason;
  bool mapped = file.Map(fd, size, reason);
  ::close(fd);
  if (!mapped) {  // a file system that cannot map files: read it whole instead
    auto text = engine::files::read(path);
    if (!text) {
      error = fmt::format("cannot read {0}: {1}", path, reason);
      return std::nullopt;
    }
    return Read(*text, error);
  }
  std::size_t start = std::string_view(file.data(), std::min<std::size_t>(size, 3)) == kByteOrderMark ? 3 : 0;
  rapidjson::StringStream stream(file.data() + start);
  // Every name is copied out as it is read, so what lies behind the reader is no longer needed.
  auto release = [&] { file.ReleaseBefore(start + stream.Tell()); };
  return ReadStream<rapidjson::kParseDefaultFlags>(stream, start, size, error, release);
}

Text XChecklistConfigReader::RecordStorage::Store(std::string_view text) {
  if (text.size() + 1 > _left) {
    std::size_t size = std::max(kTextChunkSize, text.size() + 1);
    _chunks.push_back(std::make_unique_for_overwrite<char[]>(size));
    _free = _chunks.back().get();
    _left = size;
  }
  char* stored = _free;
  std::memcpy(stored, text.data(), text.size());
  stored[text.size()] = '\0';
  _free += text.size() + 1;
  _left -= text.size() + 1;
  return Text::View(stored, text.size());
}

bool XChecklistConfigReader::Int64(std::int64_t value) {
  if (value >= 0) return OnValue({Kind::Unsigned, static_cast<std::uint64_t>(value)});
  return OnValue({Kind::Negative, 0 - static_cast<std::uint64_t>(value)});
}

bool XChecklistConfigReader::OnValue(const Value& value) {
  switch (_where) {
    case Where::Document:
      if (value.kind != Kind::Object) return Fail("the document to be a JSON object");
      _where = Where::Root;
      return true;
    case Where::RootValue:
      return RootMember(value);
    case Where::List:
      if (value.kind != Kind::Object) return Fail("an object");
      return StartRecord();
    case Where::RecordValue:
      return RecordMember(value);
    case Where::Names:
      return AddName(value);
    case Where::Skip:
      if (value.kind == Kind::Object || value.kind == Kind::Array) {
        // The format's own members sit at most four levels down; skipped values may go further, but
        // not without bound.
        if (++_skipDepth > static_cast<int>(engine::JsonText::kMaxDepth)) return TooDeep();
      }
      return true;
    default:
      return Fail("no value here");  // the reader never sends one: values follow keys inside objects
  }
}

bool XChecklistConfigReader::AddName(const Value& value) {
  if (value.kind != Kind::String) return Fail("a string");
  _pendingNames.push_back(_storage->Store(value.text));
  ++_nameIndex;
  return true;
}

bool XChecklistConfigReader::Key(const char* text, rapidjson::SizeType length, bool) {
  if (_where == Where::Skip) return true;
  std::string_view key(text, length);
  bool inRoot = _where == Where::Root;
  _where = inRoot ? Where::RootValue : Where::RecordValue;
  _field = FieldOf(key);
  std::uint32_t bit = FieldBit(_field) & (inRoot ? RootFields() : _recordFields);
  if (bit == 0) {  // a member that no field bears: skipped, however often it appears
    _field = Field::Unknown;
    return true;
  }
  std::uint32_t& seen = inRoot ? _rootSeen : _recordSeen;
  if ((seen & bit) != 0) return Repeated(key);
  seen |= bit;
  return true;
}

XChecklistConfigReader::Field XChecklistConfigReader::FieldOf(std::string_view key) {
  // Each comparison has a constant length, so it compiles to one or two integer compares instead of a
  // library call: a checklist holds half a million keys. (The length test folds away in each case.)
  auto is = [key]<std::size_t N>(const char (&name)[N]) {
    return key.size() == N - 1 && std::memcmp(key.data(), name, N - 1) == 0;
  };
  switch (key.size()) {
    case 4: return is("name") ? Field::Name : is("size") ? Field::Size : is("rule") ? Field::Rule : Field::Unknown;
    case 6: return is("scenes") ? Field::Scenes : is("sha256") ? Field::Sha256 : Field::Unknown;
    case 7:
      return is("version") ? Field::Version : is("bundles") ? Field::Bundles : is("scripts") ? Field::Scripts
                                                                                             : Field::Unknown;
    case 8:
      return is("checksum") ? Field::Checksum : is("location") ? Field::Location : is("inBundle") ? Field::InBundle
             : is("realName") ? Field::RealName : is("packable") ? Field::Packable : Field::Unknown;
    case 9: return is("cacheType") ? Field::CacheType : is("directory") ? Field::Directory : Field::Unknown;
    case 10: return is("bundleType") ? Field::BundleType : Field::Unknown;
    case 11: return is("spritePacks") ? Field::SpritePacks : is("bundleRules") ? Field::BundleRules : Field::Unknown;
    case 12: return is("dependencies") ? Field::Dependencies : Field::Unknown;
    default: return Field::Unknown;
  }
}

std::uint32_t XChecklistConfigReader::RootFields() {
  return FieldBit(Field::Version) | FieldBit(Field::Bundles) | FieldBit(Field::Scripts) | FieldBit(Field::Scenes) |
         FieldBit(Field::SpritePacks) | FieldBit(Field::BundleRules);
}

std::uint32_t XChecklistConfigReader::RecordFields(List list) {
  constexpr std::uint32_t FileFields =
      FieldBit(Field::Name) | FieldBit(Field::Checksum) | FieldBit(Field::Location) | FieldBit(Field::Size) |
      FieldBit(Field::Sha256);
  switch (list) {
    case List::Bundles:
      return FileFields | FieldBit(Field::Dependencies) | FieldBit(Field::CacheType) | FieldBit(Field::BundleType);
    case List::Scripts: return FileFields;  // a script is a file with no members of its own
    case List::Scenes: return FieldBit(Field::Name) | FieldBit(Field::InBundle);
    case List::SpritePacks: return FieldBit(Field::Name) | FieldBit(Field::RealName) | FieldBit(Field::Packable);
    case List::BundleRules: return FieldBit(Field::Directory) | FieldBit(Field::Rule);
    case List::None: break;
  }
  return 0;
}

std::string_view XChecklistConfigReader::ListName(List list) {
  static constexpr std::string_view Names[] = {"", "bundles", "scripts", "scenes", "spritePacks", "bundleRules"};
  return Names[static_cast<int>(list)];
}

bool XChecklistConfigReader::EndObject(rapidjson::SizeType) {
  switch (_where) {
    case Where::Skip:
      if (--_skipDepth == 0) _where = _afterSkip;
      return true;
    case Where::Record:
      return EndRecord();
    case Where::Root:
      _where = Where::Done;
      return true;
    default:
      return Fail("no end of object here");
  }
}

bool XChecklistConfigReader::EndArray(rapidjson::SizeType) {
  switch (_where) {
    case Where::Skip:
      if (--_skipDepth == 0) _where = _afterSkip;
      return true;
    case Where::List:
      _where = Where::Root;
      return true;
    case Where::Names:
      // Collected first so that the list is allocated once at its size.
      if (_dependencies) {
        _dependencies->reserve(_pendingNames.size());
        for (Text& name : _pendingNames) _dependencies->push_back(std::move(name));
      } else {
        _packable->reserve(_pendingNames.size());
        for (const Text& name : _pendingNames) _packable->emplace_back(name.view());
      }
      _pendingNames.clear();
      _where = Where::Record;
      return true;
    default:
      return Fail("no end of array here");
  }
}

bool XChecklistConfigReader::Repeated(std::string_view key) {
  std::string where = _where == Where::RootValue ? "the document" : fmt::format("{0}[{1}]", ListName(_list), _recordIndex);
  _error = fmt::format("{0}: member {1:?} appears twice", where, key);
  return false;
}

bool XChecklistConfigReader::SkipOrReturn(const Value& value, Where returnTo) {
  if (value.kind == Kind::Object || value.kind == Kind::Array) {
    _where = Where::Skip;
    _skipDepth = 1;
    _afterSkip = returnTo;
  } else {
    _where = returnTo;
  }
  return true;
}

bool XChecklistConfigReader::RootMember(const Value& value) {
  List list = List::None;
  switch (_field) {
    case Field::Version:
      if (!ReadInt32(value, _config.version)) return false;
      _where = Where::Root;
      return true;
    case Field::Bundles: list = List::Bundles; break;
    case Field::Scripts: list = List::Scripts; break;
    case Field::Scenes: list = List::Scenes; break;
    case Field::SpritePacks: list = List::SpritePacks; break;
    case Field::BundleRules: list = List::BundleRules; break;
    default:
      return SkipOrReturn(value, Where::Root);
  }
  _list = list;
  _recordFields = RecordFields(list);
  _recordIndex = 0;
  if (value.kind == Kind::Null) {  // an absent list
    _where = Where::Root;
    return true;
  }
  if (value.kind != Kind::Array) return Fail("an array or null");
  if (list == List::Bundles) _config.listsBundles = true;
  if (list == List::Scripts) _config.listsScripts = true;
  _where = Where::List;
  return true;
}

bool XChecklistConfigReader::StartRecord() {
  _recordSeen = 0;
  _file = nullptr;
  _bundle = nullptr;
  _scene = nullptr;
  _spritePack = nullptr;
  _rule = nullptr;
  switch (_list) {
    case List::Bundles: {
      auto& bundle = _config.bundles.emplace_back(RecordStorage::New<Bundle>(_storage));
      _bundle = bundle.get();
      _file = _bundle;
      break;
    }
    case List::Scripts:
      _file = _config.scripts.emplace_back(RecordStorage::New<Script>(_storage)).get();
      break;
    case List::Scenes:
      _scene = _config.scenes.emplace_back(std::make_shared<SceneRecord>()).get();
      break;
    case List::SpritePacks:
      _spritePack = _config.spritePacks.emplace_back(std::make_shared<SpritePack>()).get();
      break;
    case List::BundleRules:
      _rule = _config.bundleRules.emplace_back(std::make_shared<BundlePackRule>()).get();
      break;
    case List::None:
      return Fail("no record here");
  }
  _where = Where::Record;
  return true;
}

bool XChecklistConfigReader::EndRecord() {
  if (_progress && *_progress && (_recordIndex & (kRecordsPerProgress - 1)) == 0) (*_progress)();
  // A bundle or script name becomes a file name in its folder: it must not lead out of it.
  if (_file && !_file->HasSafeFileName()) return UnsafeName();
  ++_recordIndex;
  _where = Where::List;
  return true;
}

bool XChecklistConfigReader::UnsafeName() {
  _error = fmt::format("{0}[{1}] {2:?}: the name is not a safe file name", ListName(_list), _recordIndex, _file->name);
  return false;
}

bool XChecklistConfigReader::RecordMember(const Value& value) {
  _where = Where::Record;
  switch (_field) {
    case Field::Name:
      if (_file) return ReadText(value, _file->name);
      return ReadText(value, _scene ? _scene->name : _spritePack->name);
    case Field::Checksum: return ReadUint32(value, _file->checksum);
    case Field::Location: return ReadEnum(value, _file->location);
    case Field::Size: return ReadUint32(value, _file->size);
    case Field::Sha256: return ReadText(value, _file->sha256);
    case Field::Dependencies: return ReadNames(value, _bundle->dependencies, _dependencies);
    case Field::CacheType: return ReadEnum(value, _bundle->cacheType);
    case Field::BundleType: return ReadEnum(value, _bundle->bundleType);
    case Field::InBundle: return ReadText(value, _scene->inBundle);
    case Field::RealName: return ReadText(value, _spritePack->realName);
    case Field::Packable: return ReadNames(value, _spritePack->packable, _packable);
    case Field::Directory: return ReadText(value, _rule->directory);
    case Field::Rule: return ReadEnum(value, _rule->rule);
    default: return SkipOrReturn(value, Where::Record);
  }
}

bool XChecklistConfigReader::ReadInt32(const Value& value, std::int32_t& out) {
  constexpr std::uint64_t MaxPositive = std::numeric_limits<std::int32_t>::max();
  if (value.kind == Kind::Unsigned && value.magnitude <= MaxPositive) {
    out = static_cast<std::int32_t>(value.magnitude);
    return true;
  }
  if (value.kind == Kind::Negative && value.magnitude <= MaxPositive + 1) {
    out = static_cast<std::int32_t>(-static_cast<std::int64_t>(value.magnitude));
    return true;
  }
  return Fail("a 32-bit signed integer");
}

bool XChecklistConfigReader::ReadUint32(const Value& value, std::uint32_t& out) {
  if ((value.kind == Kind::Unsigned && value.magnitude <= std::numeric_limits<std::uint32_t>::max()) ||
      (value.kind == Kind::Negative && value.magnitude == 0)) {
    out = static_cast<std::uint32_t>(value.magnitude);
    return true;
  }
  return Fail("an unsigned 32-bit integer");
}

bool XChecklistConfigReader::ReadText(const Value& value, std::string& out) {
  if (value.kind == Kind::Null) return true;  // as absent: older writers put null for an empty text
  if (value.kind != Kind::String) return Fail("a string");
  out.assign(value.text);
  return true;
}

bool XChecklistConfigReader::ReadText(const Value& value, Text& out) {
  if (value.kind == Kind::Null) return true;
  if (value.kind != Kind::String) return Fail("a string");
  out = _storage->Store(value.text);
  return true;
}

template <class Names>
bool XChecklistConfigReader::ReadNames(const Value& value, std::optional<Names>& out, Names*& target) {
  if (value.kind == Kind::Null) {
    out.reset();
    return true;
  }
  if (value.kind != Kind::Array) return Fail("an array of strings or null");
  _dependencies = nullptr;
  _packable = nullptr;
  target = &out.emplace();
  _nameIndex = 0;
  _where = Where::Names;
  return true;
}

bool XChecklistConfigReader::TooDeep() {
  _error = fmt::format("{0}: nested deeper than {1} levels", Position(), engine::JsonText::kMaxDepth);
  return false;
}

bool XChecklistConfigReader::Fail(std::string_view expected) {
  _error = fmt::format("{0}: expected {1}", Position(), expected);
  return false;
}

std::string XChecklistConfigReader::Position() const {
  static constexpr std::string_view FieldNames[] = {
      "",     "version",  "bundles",  "scripts", "scenes",       "spritePacks", "bundleRules",
      "name", "checksum", "location", "size",    "sha256", "dependencies", "cacheType",   "bundleType",
      "inBundle", "realName", "packable", "directory", "rule",
  };
  static_assert(std::size(FieldNames) == static_cast<std::size_t>(Field::Rule) + 1);
  std::string_view list = ListName(_list);
  std::string_view field = FieldNames[static_cast<int>(_field)];
  switch (_where) {
    case Where::Document: return "the document";
    case Where::RootValue: return std::string(field);
    case Where::List: return fmt::format("{0}[{1}]", list, _recordIndex);
    case Where::Record: return fmt::format("{0}[{1}].{2}", list, _recordIndex, field);
    case Where::Names: return fmt::format("{0}[{1}].{2}[{3}]", list, _recordIndex, field, _nameIndex);
    default: return "the document";
  }
}

}  // namespace shell::checklist
