#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shell/assets/RecordTable.h"
#include "shell/assets/XChecklistConfig.h"
#include "shell/assets/XChecklistRecords.h"
#include "shell/assets/XChecklistStorage.h"

namespace shell {

// The manifest of all content: bundles and scripts with checksum, size and location, scenes, sprite
// packs and the ordered pack rules that turn an asset path into a bundle name. Records are shared by
// reference with the config they were loaded from. Main thread only.
class XChecklist {
 public:
  using Location = checklist::Location;
  using RecordType = checklist::RecordType;
  using CacheType = checklist::CacheType;
  using BundleType = checklist::BundleType;
  using BundlePackRuleDefine = checklist::BundlePackRuleDefine;
  using Record = checklist::Record;
  using File = checklist::File;
  using Bundle = checklist::Bundle;
  using Script = checklist::Script;
  using SceneRecord = checklist::SceneRecord;
  using SpritePack = checklist::SpritePack;
  using BundlePackRule = checklist::BundlePackRule;
  using FileDiff = checklist::FileDiff;
  using XChecklistConfig = checklist::XChecklistConfig;
  using BundleRules = std::vector<std::shared_ptr<BundlePackRule>>;

  // The rule for an asset path that no listed rule matches: directory "/" with PackOneByOne.
  static const BundlePackRule& BundleDefaultPackRule();

  static std::shared_ptr<XChecklist> CreateEmpty();
  // The checklist that the JSON text describes, or null with the error
  // "[CreateFromFile] failed, reason:{0}" logged; never a partly loaded one.
  static std::shared_ptr<XChecklist> CreateFromData(std::string text);
  // The same for the checklist file at `path`, streamed rather than read whole (the boot's way: a
  // checklist of a million records then needs no copy of its text beside the records).
  static std::shared_ptr<XChecklist> CreateFromFile(const std::string& path);

  // Adds the config's records and takes its version. A duplicate name or an unsafe file name stops the
  // load with false and `error` set; call Clear() first to replace the content.
  bool _ParseContent(const XChecklistConfig& config, std::string* error = nullptr);
  // Files one record by its kind. False (nothing added) for a bundle, script, scene or sprite pack whose
  // name is already present, or a bundle or script whose name is not a safe file name.
  bool Add(const std::shared_ptr<Record>& record, std::string* error = nullptr);
  // Empties every table (and the bundle name memo); the version stays.
  void Clear();

  std::shared_ptr<Bundle> GetPack(std::string_view name) const { return _bundles.Find(name); }
  std::shared_ptr<Script> GetScript(std::string_view name) const { return _scripts.Find(name); }
  std::shared_ptr<SceneRecord> GetScene(std::string_view name) const { return _scenes.Find(name); }
  std::shared_ptr<SpritePack> GetSpritePack(std::string_view name) const { return _spritePacks.Find(name); }
  const RecordTable<Bundle>& GetPacks() const { return _bundles; }
  const RecordTable<Script>& GetScripts() const { return _scripts; }
  const RecordTable<SceneRecord>& GetScenes() const { return _scenes; }
  const RecordTable<SpritePack>& GetSpritePacks() const { return _spritePacks; }
  const BundleRules& GetBundleRules() const { return _bundleRules; }

  std::int32_t Version() const { return _version; }
  void SetVersion(std::int32_t version) { _version = version; }

  // Bundle name of an asset path (any case, with or without extension), memoised; nothing for an asset
  // that is not packed.
  std::optional<std::string> GetBundleNameByAsset(std::string_view assetPath);
  // The same for a path already lower-cased and without extension, over the given rules.
  static std::optional<std::string> GetBundleNameByAsset(std::string_view path, std::span<const std::shared_ptr<BundlePackRule>> allRules);
  // ASCII letters lower-cased, the extension of the last path segment removed.
  static std::string NormaliseAssetPath(std::string_view assetPath);
  std::shared_ptr<Bundle> FindBundleByAsset(std::string_view assetPath);
  // The pack that lists the sprite's path or its nearest listed ancestor folder.
  std::shared_ptr<SpritePack> FindPackBySprite(std::string_view spritePath) const;

  // The content as a config that shares this checklist's records.
  XChecklistConfig ToConfig() const;
  // Writes the checklist file atomically (the old file stays whole if anything fails); false with the
  // error logged when it cannot be written.
  bool Save(const std::string& path, bool pretty) const;

  // Bundles and scripts of the new checklist that this device lacks or holds in another version:
  // all bundles first, then all scripts, each in the config's order.
  std::deque<FileDiff> GenerateFileDiff(const XChecklistConfig& newChecklist) const;
  // Whether every file that this checklist places in persistent storage is there.
  bool Verify(const XChecklistStorage& storage = XChecklistStorage::Persistent()) const;
  // Sets the location of the config's bundles and scripts from what is on disk, then makes this
  // checklist's content the config's. A config that cannot be loaded (duplicate or unsafe name) leaves
  // this checklist unchanged and gives false with `error` set.
  bool RepleaceWith(const XChecklistConfig& newChecklist,
                    const XChecklistStorage& storage = XChecklistStorage::Persistent(), std::string* error = nullptr);
  // The same over a listing of the folders made beforehand (possibly on another thread).
  bool RepleaceWith(const XChecklistConfig& newChecklist, const XChecklistStorage::Listing& onDisk,
                    std::string* error = nullptr);
  // Deletes the files in the persistent folders that no record names by name and checksum. Stops at the
  // first file that cannot be deleted and answers false.
  bool ClearLocalDiscardedFiles(const XChecklistStorage& storage = XChecklistStorage::Persistent()) const;

 private:
  // CreateFromData's and CreateFromFile's end: the config loaded, or none with the reason logged.
  static std::shared_ptr<XChecklist> FromConfig(std::optional<XChecklistConfig> config, std::string& error);
  // _ParseContent on a config whose records may be taken over rather than shared; `parsed` says that
  // it comes straight from XChecklistConfig::Parse, which has refused unsafe file names already.
  bool AddContent(XChecklistConfig&& config, bool parsed, std::string* error);
  bool AddSpritePack(std::shared_ptr<SpritePack>&& pack, std::string* error);
  bool ClearDiscardedFilesOf(const XChecklistStorage& storage, RecordType type) const;

  RecordTable<Bundle> _bundles;
  RecordTable<Script> _scripts;
  RecordTable<SceneRecord> _scenes;
  RecordTable<SpritePack> _spritePacks;
  std::unordered_map<std::string, std::shared_ptr<SpritePack>, NameHash, std::equal_to<>> _spritepackRelation;
  BundleRules _bundleRules;
  std::unordered_map<std::string, std::optional<std::string>> _pathABNameRelation;
  std::int32_t _version = 0;
};

}  // namespace shell
