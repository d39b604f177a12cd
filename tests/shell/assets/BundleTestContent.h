#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/BundleWriter.h"
#include "platform/engine/Application.h"
#include "platform/engine/Files.h"
#include "platform/engine/testing/World.h"
#include "shell/assets/AssetKit.h"
#include "shell/assets/BundleRuntimeManager.h"
#include "shell/assets/XChecklist.h"
#include "shell/assets/XLoader.h"

namespace loadertest {

using shell::XChecklist;
using Entries = std::vector<std::pair<std::string, std::string>>;

struct BundleOptions {
  XChecklist::Location location = XChecklist::Location::Streaming;
  XChecklist::CacheType cacheType = XChecklist::CacheType::InScene;
  std::optional<std::vector<std::string>> dependencies = std::nullopt;
};

// Content for one test: bundle files written where their records place them (the package's or the
// persistent "bundle" folder), and the checklist that lists them. Entry names are asset paths relative to
// the bundled-resources root ("ui/main.txt").
class Content {
 public:
  Content() : checklist_(XChecklist::CreateEmpty()) {}

  // Every asset below `folder` ("ui/") lies in the bundle named after the folder ("ui").
  Content& packFolder(const std::string& folder) {
    using Rule = XChecklist::BundlePackRuleDefine;
    checklist_->Add(std::make_shared<XChecklist::BundlePackRule>(folder, Rule::PackToRootFolder));
    return *this;
  }

  std::shared_ptr<XChecklist::Bundle> bundle(const std::string& name, const Entries& entries,
                                             BundleOptions options = BundleOptions()) {
    engine::BundleWriter writer(name);
    for (const auto& [path, bytes] : entries) writer.add("assets/bundledres/" + path, bytes);
    auto bytes = writer.build();
    EXPECT_TRUE(bytes) << name;
    auto record = std::make_shared<XChecklist::Bundle>();
    record->name = name;
    record->checksum =
        shell::AssetKit::CrcHash(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    record->size = static_cast<std::uint32_t>(bytes->size());
    record->location = options.location;
    record->cacheType = options.cacheType;
    record->dependencies = options.dependencies;
    const std::string* root = nullptr;
    if (options.location == XChecklist::Location::Streaming) root = &engine::Application::streamingAssetsPath();
    if (options.location == XChecklist::Location::Data) root = &engine::Application::persistentDataPath();
    if (root) {
      std::string folder = engine::files::join(*root, "bundle");
      std::filesystem::create_directories(folder);
      EXPECT_TRUE(engine::files::writeAtomic(engine::files::join(folder, record->FullName()), *bytes));
    }
    EXPECT_TRUE(checklist_->Add(record)) << name;
    return record;
  }

  Content& scene(const std::string& name, const std::string& inBundle) {
    auto record = std::make_shared<XChecklist::SceneRecord>();
    record->name = name;
    record->inBundle = inBundle;
    checklist_->Add(record);
    return *this;
  }

  Content& spritePack(const std::string& tag, const std::string& atlasPath, std::vector<std::string> packable) {
    auto record = std::make_shared<XChecklist::SpritePack>();
    record->name = tag;
    record->realName = atlasPath;
    record->packable = std::move(packable);
    checklist_->Add(record);
    return *this;
  }

  // Makes this checklist current and rebuilds the bundle table, as XLoader::Initialize does.
  void install() {
    shell::XLoader::CurrentCheckList = checklist_;
    shell::BundleRuntimeManager::Instance().Initialize();
  }

  // Writes the checklist file at the root of the package or of persistent storage.
  void save(const std::string& root) const {
    ASSERT_TRUE(checklist_->Save(engine::files::join(root, "checklist"), false));
  }

  const std::shared_ptr<XChecklist>& checklist() const { return checklist_; }

 private:
  std::shared_ptr<XChecklist> checklist_;
};

// Steps frames until `done`; the asset layer's background thread reads between them.
template <class Predicate>
bool stepUntil(engine::testing::World& world, Predicate done) {
  return world.stepUntil(done);
}

inline std::shared_ptr<shell::AssetBundleInfo> info(const std::string& bundleName) {
  return shell::BundleRuntimeManager::Instance().GetAssetBundleInfo(bundleName);
}

}  // namespace loadertest
