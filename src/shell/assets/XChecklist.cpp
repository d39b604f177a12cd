/*
 * Holds one checklist's records in tables keyed by name and answers which bundle or sprite pack an
 * asset belongs to, what an update must fetch and which stored files are leftovers. Loading from
 * text or a file ends in AddContent, which fills the tables and the rule list. _spritepackRelation
 * and _pathABNameRelation are derived from the sprite packs and rules, so code that changes those
 * must keep them in step. RepleaceWith sets record locations from a folder listing and swaps in a
 * replacement built aside.
 */
#include "shell/assets/XChecklist.h"

#include <fmt/format.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <unordered_set>
#include <charconv>

#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "shell/assets/XChecklistConfigWriter.h"
#include "shell/core/Defines.h"

namespace shell {
namespace {

// Only A to Z change, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through unaltered.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

template <class T>
bool insertUnique(RecordTable<T>& table, std::shared_ptr<T>&& record, std::string_view kind, std::string* error) {
  if (table.Insert(std::move(record))) return true;
  // Reading the record after the move is valid here: a refused Insert leaves the pointer with its
  // caller.
  if (error) *error = fmt::format("{0} {1:?} is listed twice", kind, record->name);
  return false;
}

// For records that become files on disk: the name is checked before the insert, so a refused file
// never enters the table. The error pointer may be null.
template <class T>
bool insertFile(RecordTable<T>& table, std::shared_ptr<T>&& file, std::string_view kind, std::string* error) {
  if (!file->HasSafeFileName()) {
    if (error) *error = fmt::format("{0} {1:?}: the name is not a safe file name", kind, file->name);
    return false;
  }
  return insertUnique(table, std::move(file), kind, error);
}

// Files of a config that XChecklistConfig::Parse made, which refuses unsafe names itself.
template <class T>
bool adoptFiles(RecordTable<T>& table, std::vector<std::shared_ptr<T>>&& files, std::string_view kind,
                std::string* error) {
  std::string duplicate;
  if (table.Adopt(std::move(files), duplicate)) return true;
  if (error) *error = fmt::format("{0} {1:?} is listed twice", kind, duplicate);
  return false;
}

// The checksum part of a stored file name; a part that is not an unsigned 32-bit number counts as 0.
std::uint32_t checksumPart(std::string_view text) {
  // "123" gives 123, while "12a" stops before the end and "4294967296" is out of range, so both
  // give 0.
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

// Built on first use and kept until the program ends, so GetBundleNameByAsset can hold a plain
// pointer to it.
const XChecklist::BundlePackRule& XChecklist::BundleDefaultPackRule() {
  static const BundlePackRule rule(std::string(Defines::BundleDefaultPackRuleDirectory),
                                   BundlePackRuleDefine::PackOneByOne);
  return rule;
}

std::shared_ptr<XChecklist> XChecklist::CreateEmpty() { return std::make_shared<XChecklist>(); }

std::shared_ptr<XChecklist> XChecklist::CreateFromData(std::string text) {
  std::string error;
  return FromConfig(XChecklistConfig::Parse(std::move(text), &error), error);
}

std::shared_ptr<XChecklist> XChecklist::CreateFromFile(const std::string& path) {
  std::string error;
  return FromConfig(XChecklistConfig::ParseFile(path, &error), error);
}

// Shared end of both loaders. Without a config, AddContent is not called and the error still holds
// the parser's reason; the caller gets null, never a half-filled checklist.
std::shared_ptr<XChecklist> XChecklist::FromConfig(std::optional<XChecklistConfig> config, std::string& error) {
  auto checklist = CreateEmpty();
  if (!config || !checklist->AddContent(std::move(*config), true, &error)) {
    engine::Debug::LogError("[CreateFromFile] failed, reason:{0}", error);
    return nullptr;
  }
  return checklist;
}

// Works on a copy because AddContent empties the config it is given. Passing false has every file
// name checked, as this config need not come straight from the parser.
bool XChecklist::_ParseContent(const XChecklistConfig& config, std::string* error) {
  return AddContent(XChecklistConfig(config), false, error);
}

// Stops at the first refused record and keeps what was added before it, the new version included.
// Callers that need all or nothing fill a fresh checklist and drop it on failure, as FromConfig
// and RepleaceWith do.
bool XChecklist::AddContent(XChecklistConfig&& config, bool parsed, std::string* error) {
  // The config's records are moved in, not shared: a load of 100k records then changes no reference
  // count and leaves no config to tear down record by record. A parsed config's file names have been
  // checked once already.
  _version = config.version;
  if (parsed) {
    // The parsed lists become the tables themselves where those are empty (the usual load).
    if (!adoptFiles(_scripts, std::move(config.scripts), "script", error) ||
        !adoptFiles(_bundles, std::move(config.bundles), "bundle", error))
      return false;
  } else {
    // Counts the records already present as well, so the tables grow once at most during the loops
    // below.
    _scripts.Reserve(_scripts.size() + config.scripts.size());
    _bundles.Reserve(_bundles.size() + config.bundles.size());
    for (auto& script : config.scripts) {
      if (!insertFile(_scripts, std::move(script), "script", error)) return false;
    }
    for (auto& bundle : config.bundles) {
      if (!insertFile(_bundles, std::move(bundle), "bundle", error)) return false;
    }
  }
  for (auto& scene : config.scenes) {
    if (!insertUnique(_scenes, std::move(scene), "scene", error)) return false;
  }
  // Goes through AddSpritePack rather than a plain insert, as the lookup by sprite needs its
  // relation filled too.
  for (auto& pack : config.spritePacks) {
    if (!AddSpritePack(std::move(pack), error)) return false;
  }
  // Appended in order, which matters: the first rule that matches a path wins.
  for (auto& rule : config.bundleRules) _bundleRules.push_back(std::move(rule));
  _pathABNameRelation.clear();  // a new rule can change any asset's bundle
  return true;
}

// Type() alone selects the cast, which is unchecked, so a record must really be of the class its
// type names. Bundles and scripts must have safe file names, scenes and sprite packs need just a
// unique name, and rules are taken even when repeated. Other types are accepted without being
// stored.
bool XChecklist::Add(const std::shared_ptr<Record>& record, std::string* error) {
  switch (record->Type()) {
    case RecordType::Bundle:
      return insertFile(_bundles, std::static_pointer_cast<Bundle>(record), "bundle", error);
    case RecordType::Script:
      return insertFile(_scripts, std::static_pointer_cast<Script>(record), "script", error);
    case RecordType::Scene:
      return insertUnique(_scenes, std::static_pointer_cast<SceneRecord>(record), "scene", error);
    case RecordType::BundlePackRule:
      _bundleRules.push_back(std::static_pointer_cast<BundlePackRule>(record));
      _pathABNameRelation.clear();  // a new rule can change any asset's bundle
      return true;
    case RecordType::SpritePack:
      return AddSpritePack(std::static_pointer_cast<SpritePack>(record), error);
    default:
      return true;
  }
}

bool XChecklist::AddSpritePack(std::shared_ptr<SpritePack>&& pack, std::string* error) {
  // Kept because the pointer is moved from below; the record itself lives on in the table.
  SpritePack* added = pack.get();
  if (!insertUnique(_spritePacks, std::move(pack), "sprite pack", error)) return false;
  if (!added->packable) return true;
  for (const auto& entry : *added->packable) {
    // The table appends, so its last value is the pack just inserted. An entry claimed by two
    // packs stays with the first, and the second claim is only logged.
    auto [it, inserted] = _spritepackRelation.try_emplace(entry, _spritePacks.Values().back());
    if (!inserted) engine::Debug::LogError("{0} packed in muti file:{1} and {2}", entry, it->second->name, added->name);
  }
  return true;
}

// The two derived maps go with their sources: the relation would otherwise keep dropped packs
// alive and the cache would answer from dropped rules. _version keeps its value.
void XChecklist::Clear() {
  _bundles.Clear();
  _scripts.Clear();
  _scenes.Clear();
  _spritePacks.Clear();
  _spritepackRelation.clear();
  _bundleRules.clear();
  _pathABNameRelation.clear();
}

// Makes the key for bundle lookups: "Assets/UI/Main.Prefab" becomes "assets/ui/main".
std::string XChecklist::NormaliseAssetPath(std::string_view assetPath) {
  std::string path(assetPath);
  std::transform(path.begin(), path.end(), path.begin(), asciiLower);
  auto segment = path.rfind('/');
  auto point = path.rfind('.');
  // Only a point after the last slash starts an extension, so in "ui.v2/main" the point belongs to
  // the folder and nothing is cut.
  if (point != std::string::npos && (segment == std::string::npos || point > segment)) path.erase(point);
  return path;
}

// Answers are cached by normalised path, including the empty answer of a rule kind that gives no
// name. The cache holds only while the rules stay the same, which is why each change of them
// clears it.
std::optional<std::string> XChecklist::GetBundleNameByAsset(std::string_view assetPath) {
  std::string path = NormaliseAssetPath(assetPath);
  auto it = _pathABNameRelation.find(path);
  if (it == _pathABNameRelation.end()) {
    auto name = GetBundleNameByAsset(path, _bundleRules);
    it = _pathABNameRelation.emplace(std::move(path), std::move(name)).first;
  }
  return it->second;
}

// Expects a path already normalised: the extension is not removed here, and rule directories are
// compared with it character by character. The default rule applies when no listed one matches.
std::optional<std::string> XChecklist::GetBundleNameByAsset(std::string_view path,
                                                            std::span<const std::shared_ptr<BundlePackRule>> allRules) {
  const BundlePackRule* rule = &BundleDefaultPackRule();
  for (const auto& candidate : allRules) {
    if (path.starts_with(candidate->directory)) {
      rule = candidate.get();
      break;
    }
  }
  std::string name;
  switch (rule->rule) {
    case BundlePackRuleDefine::PackOneByOne:
      name = path;
      break;
    case BundlePackRuleDefine::PackToParentFolder: {
      auto slash = path.rfind('/');
      // "ui/main/a" gives "ui/main"; a path without a slash leaves the name empty.
      if (slash != std::string_view::npos) name = path.substr(0, slash);
      break;
    }
    case BundlePackRuleDefine::PackToRootFolder: {
      std::string_view directory = rule->directory;
      auto first = directory.find_first_not_of('/');
      // Trims slashes at both ends: for "/ui/main/" the first other character is at 1 and the last
      // at 7, so 7 characters remain, "ui/main". A directory of slashes alone gives an empty name.
      name = first == std::string_view::npos ? "" : directory.substr(first, directory.find_last_not_of('/') - first + 1);
      break;
    }
    default:
      return std::nullopt;
  }
  // Turns the path into a flat name without folders; lowering the case matters for the root folder
  // rule, whose text comes from the rule and not from the normalised path.
  for (char& c : name) c = c == '/' ? Defines::BundleNameSeparatorChar : asciiLower(c);
  return name;
}

// Null both when the rule gives no name and when no bundle of that name is listed.
std::shared_ptr<XChecklist::Bundle> XChecklist::FindBundleByAsset(std::string_view assetPath) {
  auto name = GetBundleNameByAsset(assetPath);
  return name ? _bundles.Find(*name) : nullptr;
}

// Packs may list single sprites or whole folders, so the search climbs from the path itself:
// "ui/icons/a", then "ui/icons", then "ui". The nearest entry wins. The path is used as given,
// without lowering its case or cutting its extension.
std::shared_ptr<XChecklist::SpritePack> XChecklist::FindPackBySprite(std::string_view spritePath) const {
  std::string_view path = spritePath;
  for (;;) {
    auto it = _spritepackRelation.find(path);
    if (it != _spritepackRelation.end()) return it->second;
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return nullptr;
    path = path.substr(0, slash);
  }
}

// The lists are copied but the records are shared, so changing a record through the config changes
// it in this checklist too.
XChecklist::XChecklistConfig XChecklist::ToConfig() const {
  XChecklistConfig config;
  config.version = _version;
  config.bundles = _bundles.Values();
  config.scripts = _scripts.Values();
  config.scenes = _scenes.Values();
  config.spritePacks = _spritePacks.Values();
  config.bundleRules = _bundleRules;
  return config;
}

// The file is replaced as a whole, and a failure is logged here as well as returned.
bool XChecklist::Save(const std::string& path, bool pretty) const {
  rapidjson::StringBuffer json;
  checklist::XChecklistConfigWriter::Write(ToConfig(), pretty, json);
  std::string error;
  if (!engine::files::writeAtomic(path, std::string_view(json.GetString(), json.GetSize()), &error)) {
    engine::Debug::LogError("[XChecklist.Save] failed to write {0}: {1}", path, error);
    return false;
  }
  return true;
}

// Goes through the new checklist only, so files that exist just in this one do not appear;
// ClearLocalDiscardedFiles deals with those once the new list is in place. The local record is
// null for a file that is new.
std::deque<XChecklist::FileDiff> XChecklist::GenerateFileDiff(const XChecklistConfig& newChecklist) const {
  std::deque<FileDiff> diffs;
  for (const auto& remote : newChecklist.bundles) {
    auto local = _bundles.Find(remote->name);
    // A bundle marked Undownload is listed even when its checksum is unchanged, since its file has
    // not been fetched yet.
    if (!local || local->location == Location::Undownload || local->checksum != remote->checksum)
      diffs.push_back({RecordType::Bundle, local, remote});
  }
  for (const auto& remote : newChecklist.scripts) {
    auto local = _scripts.Find(remote->name);
    if (!local || local->checksum != remote->checksum) diffs.push_back({RecordType::Script, local, remote});
  }
  return diffs;
}

bool XChecklist::Verify(const XChecklistStorage& storage) const {
  // Only records placed in persistent storage are verified; those in the package or not downloaded
  // pass unseen.
  const auto inData = [](const auto& record) { return record->location == Location::Data; };
  // A checklist with nothing in persistent storage is not looked up on disk at all.
  if (std::none_of(_bundles.begin(), _bundles.end(), inData) && std::none_of(_scripts.begin(), _scripts.end(), inData))
    return true;
  const auto onDisk = storage.List(false);
  for (const auto& bundle : _bundles) {
    // The name is checked first, so an unsafe one fails without being looked up.
    if (inData(bundle) && (!bundle->HasSafeFileName() || !onDisk.Contains(*bundle))) return false;
  }
  for (const auto& script : _scripts) {
    if (inData(script) && (!script->HasSafeFileName() || !onDisk.Contains(*script))) return false;
  }
  return true;
}

bool XChecklist::RepleaceWith(const XChecklistConfig& newChecklist, const XChecklistStorage& storage,
                              std::string* error) {
  // Each folder is listed once and records are looked up in it: no file-system call per record.
  return RepleaceWith(newChecklist, storage.List(false), error);
}

// Sets the location on the records the config points to, although the config itself is const. This
// happens before loading, so the caller's records keep their new locations even when false is
// returned.
bool XChecklist::RepleaceWith(const XChecklistConfig& newChecklist, const XChecklistStorage::Listing& onDisk,
                              std::string* error) {
  for (const auto& bundle : newChecklist.bundles) {
    if (bundle->location != Location::Undownload)
      bundle->location = onDisk.Contains(*bundle) ? Location::Data : Location::Streaming;
  }
  // Scripts have no exception for Undownload: one not found on disk counts as part of the package.
  for (const auto& script : newChecklist.scripts)
    script->location = onDisk.Contains(*script) ? Location::Data : Location::Streaming;
  // Loaded aside first, so that a config that cannot be loaded leaves this checklist whole.
  XChecklist replacement;
  if (!replacement._ParseContent(newChecklist, error)) return false;
  *this = std::move(replacement);
  return true;
}

// Scripts go first, and a failure there leaves the bundle folder untouched.
bool XChecklist::ClearLocalDiscardedFiles(const XChecklistStorage& storage) const {
  return ClearDiscardedFilesOf(storage, RecordType::Script) && ClearDiscardedFilesOf(storage, RecordType::Bundle);
}

// Deletes each stored file that no record names with its current checksum, along with partial
// downloads that are no longer needed. Run it after the new checklist is in place, since files are
// judged by the records held now.
bool XChecklist::ClearDiscardedFilesOf(const XChecklistStorage& storage, RecordType type) const {
  constexpr std::string_view temporary = ".temp";
  constexpr std::string_view guard = ".temp.validator";
  const auto names = storage.ListFileNames(type);
  // Holds views into names, which must therefore stay unchanged until the loop ends.
  const std::unordered_set<std::string_view> present(names.begin(), names.end());
  const auto find = [&](std::string_view name) -> std::shared_ptr<File> {
    if (type == RecordType::Script) return _scripts.Find(name);
    return _bundles.Find(name);
  };
  for (const auto& fileName : names) {
    std::string_view stored = fileName;
    const bool partial = stored.ends_with(temporary) || stored.ends_with(guard);
    // Cuts the download suffix to get the final name: "hero.123.temp" and
    // "hero.123.temp.validator" both become "hero.123". The longer suffix does not end in ".temp",
    // so each needs its own test.
    if (partial) stored.remove_suffix(stored.ends_with(guard) ? guard.size() : temporary.size());
    // "<name>.<checksum>", split at the last point: a bundle name may hold points, a checksum never does.
    auto point = stored.rfind('.');
    // No name and checksum can be split off. A partial file of this shape belongs to nothing and
    // is deleted, while any other is left alone as foreign.
    if (point == std::string_view::npos || point == 0) {
      if (!partial) continue;  // not a stored file
    } else {
      auto record = find(stored.substr(0, point));
      // "ui.main.77" is looked up as "ui.main" and stays only if that record's checksum is 77. A
      // partial file must also lack its finished counterpart: once "ui.main.77" is present,
      // "ui.main.77.temp" is a leftover.
      const bool named = record && record->checksum == checksumPart(stored.substr(point + 1));
      // A download in progress stays while its record still needs the file.
      if (named && (!partial || !present.contains(stored))) continue;
    }
    if (type == RecordType::Script) engine::Debug::Log("delete file:{0}", fileName);
    else engine::Debug::Log("delete bundle:{0}", fileName);
    std::string error;
    // The first failure ends the pass; files deleted so far stay deleted, and a later call takes
    // up the rest.
    if (!storage.Remove(type, fileName, error)) {
      engine::Debug::LogError("[XChecklist.ClearLocalDiscardedFiles] cannot delete {0}: {1}",
                              engine::files::join(storage.FolderOf(type), fileName), error);
      return false;
    }
  }
  return true;
}

}  // namespace shell
