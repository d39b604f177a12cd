#include "shell/assets/lua_assets.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets/Sprite.h"
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Object.h"
#include "platform/engine/TaskHandle.h"
#include "platform/luavm/Class.h"
#include "platform/luavm/Function.h"
#include "shell/assets/XChecklist.h"
#include "shell/assets/XLoader.h"

namespace shell {
namespace {

// Lua passes nil for a missing path or type; the loader logs a missing path like an empty one.
using OptionalText = std::optional<std::string>;
using Asset = std::shared_ptr<engine::Object>;
using Assets = std::vector<Asset>;

std::shared_ptr<XChecklist> currentCheckList() { return XLoader::CurrentCheckList; }

Asset load(OptionalText path, OptionalText type) { return XLoader::Load(path.value_or(""), type.value_or("")); }

Assets loadMulti(std::vector<OptionalText> paths) {
  std::vector<std::string> texts;
  texts.reserve(paths.size());
  for (auto& path : paths) texts.push_back(path.value_or(""));
  return XLoader::LoadMulti(texts);
}

engine::TaskHandle loadAsync(OptionalText path, OptionalText type, luavm::Function<void(Asset)> callback) {
  return XLoader::LoadAsync(path.value_or(""), type.value_or(""), [callback](Asset asset) {
    if (callback) callback(asset);
  });
}

engine::TaskHandle loadAsyncAnyType(OptionalText path, luavm::Function<void(Asset)> callback) {
  return loadAsync(std::move(path), std::nullopt, std::move(callback));
}

engine::TaskHandle loadMultiAsync(std::vector<OptionalText> paths, luavm::Function<void(Assets)> callback) {
  return XLoader::LoadMultiAsync(std::move(paths), [callback](Assets assets) {
    if (callback) callback(assets);
  });
}

void loadScene(std::string name) { XLoader::LoadScene(name); }

engine::TaskHandle loadSceneAsync(std::string name, luavm::Function<void(bool)> callback) {
  return XLoader::LoadSceneAsync(std::move(name), [callback](bool loaded) {
    if (callback) callback(loaded);
  });
}

void loadSpriteAsync(std::string spritePath, luavm::Function<void(std::shared_ptr<engine::Sprite>)> callback) {
  XLoader::LoadSpriteAsync(std::move(spritePath), [callback](std::shared_ptr<engine::Sprite> sprite) {
    if (callback) callback(sprite);
  });
}

engine::AsyncOperationPtr unloadUnusedAssets() { return XLoader::UnloadUnusedAssets(); }
void initialize(bool useExternalFolder) { XLoader::Initialize(useExternalFolder); }
void update() { XLoader::Update(); }

}  // namespace

void registerAssetClasses() {
  using Location = XChecklist::Location;
  using RecordType = XChecklist::RecordType;
  using CacheType = XChecklist::CacheType;
  using BundleType = XChecklist::BundleType;
  using Rule = XChecklist::BundlePackRuleDefine;

  luavm::Class<XChecklist>("XChecklist")
      .property<&XChecklist::Version>("Version")
      .method<&XChecklist::SetVersion>("SetVersion")
      .enumeration<Location>("Location", {{"Undownload", Location::Undownload},
                                          {"Data", Location::Data},
                                          {"Streaming", Location::Streaming}})
      .enumeration<RecordType>("RecordType", {{"None", RecordType::None},
                                              {"Bundle", RecordType::Bundle},
                                              {"BundlePackRule", RecordType::BundlePackRule},
                                              {"Script", RecordType::Script},
                                              {"Scene", RecordType::Scene},
                                              {"SpritePack", RecordType::SpritePack}})
      .enumeration<CacheType>("CacheType", {{"None", CacheType::None},
                                            {"InScene", CacheType::InScene},
                                            {"AllTime", CacheType::AllTime}})
      .enumeration<BundleType>("BundleType", {{"Base", BundleType::Base}, {"Mod", BundleType::Mod}})
      .enumeration<Rule>("BundlePackRuleDefine", {{"PackOneByOne", Rule::PackOneByOne},
                                                  {"PackToRootFolder", Rule::PackToRootFolder},
                                                  {"PackToParentFolder", Rule::PackToParentFolder},
                                                  {"DoNotPack", Rule::DoNotPack}});

  luavm::Class<XLoader>("XLoader")
      .staticProperty<&currentCheckList>("CurrentCheckList")
      .function<&initialize>("Initialize")
      .function<&load>("Load")
      .function<&loadMulti>("LoadMulti")
      .function<&loadAsync>("LoadAsync")
      .function<&loadAsyncAnyType>("LoadAsync")
      .function<&loadMultiAsync>("LoadMultiAsync")
      .function<&loadScene>("LoadScene")
      .function<&loadSceneAsync>("LoadSceneAsync")
      .function<&loadSpriteAsync>("LoadSpriteAsync")
      .function<&unloadUnusedAssets>("UnloadUnusedAssets")
      .function<&update>("Update");
}

}  // namespace shell
