/*
 * Runs the bundle manager against real archives that Content writes and lists in a checklist. A
 * case declares its bundles, calls install() to make the checklist current and build the table,
 * starts loads, and steps the world until they finish. The cases follow three pieces of state in
 * each bundle's record: whether an open is in flight, whether it is done, and how many
 * asynchronous loads hold it. The manager is a singleton, so that state would pass from case to
 * case if TearDown did not reset it.
 */
#include "shell/assets/BundleRuntimeManager.h"

#include <gtest/gtest.h>

#include <set>

#include "BundleTestContent.h"
#include "platform/assets/AssetBundle.h"
#include "platform/assets/AssetTestSupport.h"
#include "platform/assets/Sprite.h"
#include "platform/assets/TextAsset.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/testing/World.h"
#include "shell/core/CoroutineHelper.h"
#include "support/LogCapture.h"

namespace shell {
namespace {

using loadertest::Content;
using loadertest::info;
using loadertest::stepUntil;
using Location = XChecklist::Location;
using CacheType = XChecklist::CacheType;

// The texture is a reference into another bundle, so a sprite made from this has a texture only if
// the "common" archive was open when it loaded.
const char* kSheetSprite = R"({"type":"Sprite","texture":{"$asset":"common/sheet.png"}})";

class BundleRuntime : public ::testing::Test {
 protected:
  void TearDown() override {
    // The checklist is cleared first because Initialize builds its table from the current one; in
    // this order the table ends up empty and the archives closed.
    XLoader::CurrentCheckList = nullptr;
    manager().Initialize();
  }

  static BundleRuntimeManager& manager() { return BundleRuntimeManager::Instance(); }
  // GetPack is dereferenced unchecked, so the name must be one already added to the checklist.
  const XChecklist::Bundle& pack(const std::string& name) const { return *content_.checklist()->GetPack(name); }
  static size_t openArchives() { return engine::AssetBundle::GetAllLoadedAssetBundles().size(); }

  // Starts an asynchronous load and records what it reports.
  struct AsyncLoad {
    engine::TaskHandle task;
    // The nesting keeps three outcomes apart: an empty optional means the callback never ran, a
    // null pointer inside means it ran without an asset, and otherwise it holds the asset. The
    // outer shared pointer lets the callback write its result after loadAsync has returned.
    std::shared_ptr<std::optional<std::shared_ptr<engine::Object>>> reported =
        std::make_shared<std::optional<std::shared_ptr<engine::Object>>>();
  };
  AsyncLoad loadAsync(const std::string& bundle, const std::string& asset, const std::string& type = "") {
    AsyncLoad load;
    // The callback captures this copy, so the storage outlives the AsyncLoad if the caller drops
    // it.
    auto reported = load.reported;
    load.task = manager().LoadAssetAsync(pack(bundle), asset, type,
                                         [reported](std::shared_ptr<engine::Object> a) { *reported = std::move(a); });
    return load;
  }

  engine::testing::World world_;
  testsupport::LogCapture log_;
  Content content_;
};

TEST_F(BundleRuntime, DependenciesOpenFirstAndOnlyAsyncLoadsCount) {
  content_.packFolder("common/").packFolder("ui/").packFolder("fx/");
  content_.bundle("common", {{"common/sheet.png", assettest::makePng(4, 4)}}, {.cacheType = CacheType::AllTime});
  // "not_listed" has no record in the checklist; the load must still succeed with the dependency
  // that does exist.
  content_.bundle("ui", {{"ui/icon.sprite", kSheetSprite}}, {.dependencies = {{"common", "not_listed"}}});
  content_.bundle("fx", {{"fx/glow.sprite", kSheetSprite}}, {.dependencies = {{"common"}}});
  content_.install();

  auto load = loadAsync("ui", "ui/icon.sprite", "Sprite");
  EXPECT_TRUE(info("ui")->isLoading);
  EXPECT_TRUE(info("common")->isLoading);  // its open started at once, beside ui's
  // The count rises only once the archive is open and the asset is being read, so reaching 1 also
  // means the dependency must be done by now.
  ASSERT_TRUE(stepUntil(world_, [&] { return info("ui")->Ref() == 1; }));  // the asset load is in flight
  EXPECT_TRUE(info("common")->isDone);
  ASSERT_TRUE(stepUntil(world_, [&] { return load.task.isDone(); }));

  ASSERT_TRUE(load.reported->has_value());
  auto icon = std::dynamic_pointer_cast<engine::Sprite>(**load.reported);
  ASSERT_TRUE(icon);
  EXPECT_TRUE(icon->texture());  // its texture came from the dependency, so that was open first
  EXPECT_EQ(info("ui")->Ref(), 0);
  EXPECT_FALSE(info("ui")->isLoading);
  // The record keeps the names of the bundles that depend on it, and the unlisted dependency
  // leaves no trace here.
  EXPECT_EQ(info("common")->depended, std::set<std::string>{"ui"});

  auto glow = std::dynamic_pointer_cast<engine::Sprite>(manager().LoadAsset(pack("fx"), "fx/glow.sprite", "Sprite"));
  ASSERT_TRUE(glow);
  EXPECT_TRUE(glow->texture());
  EXPECT_EQ(info("fx")->Ref(), 0);  // synchronous loads are not counted
  EXPECT_EQ(info("common")->depended, (std::set<std::string>{"fx", "ui"}));
  EXPECT_EQ(openArchives(), 3u);
  // The two log lines show which path opened each archive: fx synchronously, and common once
  // through the asynchronous path although two bundles need it.
  EXPECT_EQ(log_.count("BundleRuntimeManager._LoadAssetBundle load done bundle: fx"), 1u);
  EXPECT_EQ(log_.count("BundleRuntimeManager.LoadAssetBundleAsync async load done bundle: common"), 1u);
}

TEST_F(BundleRuntime, TwoAsyncLoadsInOneFrameOpenTheArchiveOnce) {
  content_.packFolder("ui/");
  content_.bundle("ui", {{"ui/a.txt", "alpha"}, {"ui/b.txt", "beta"}});
  content_.install();

  auto first = loadAsync("ui", "ui/a.txt");
  // Both loads start before any step, so the second finds the open in flight and has to join it.
  // The entry was stored in lower case and is still found by "UI/B.txt".
  auto second = loadAsync("ui", "UI/B.txt", "TextAsset");  // asynchronous loads ask in lower case
  ASSERT_TRUE(stepUntil(world_, [&] { return first.task.isDone() && second.task.isDone(); }));

  // value_or turns "no callback" into null, so the assertion below covers a missing callback as
  // well as a missing asset.
  auto a = std::dynamic_pointer_cast<engine::TextAsset>(first.reported->value_or(nullptr));
  auto b = std::dynamic_pointer_cast<engine::TextAsset>(second.reported->value_or(nullptr));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->text(), "alpha");
  EXPECT_EQ(b->text(), "beta");
  EXPECT_EQ(log_.count("BundleRuntimeManager._LoadAssetBundleAsync"), 1u);
  EXPECT_EQ(log_.count("async load done bundle: ui"), 1u);
  EXPECT_EQ(openArchives(), 1u);
}

TEST_F(BundleRuntime, SceneSwitchReleaseClosesByCacheType) {
  for (const char* folder : {"none/", "inscene/", "alltime/", "busy/", "shared/", "keeper/", "base/", "child/"})
    content_.packFolder(folder);
  content_.bundle("none", {{"none/a.txt", "a"}}, {.cacheType = CacheType::None});
  content_.bundle("inscene", {{"inscene/a.txt", "a"}}, {.cacheType = CacheType::InScene});
  content_.bundle("alltime", {{"alltime/a.txt", "a"}}, {.cacheType = CacheType::AllTime});
  content_.bundle("busy", {{"busy/a.txt", "a"}}, {.cacheType = CacheType::InScene});
  // A released bundle that an open one still depends on stays open.
  content_.bundle("shared", {{"shared/a.txt", "a"}}, {.cacheType = CacheType::InScene});
  content_.bundle("keeper", {{"keeper/a.txt", "a"}}, {.cacheType = CacheType::AllTime, .dependencies = {{"shared"}}});
  // Released together, the dependent drops its dependency in the first pass: both close.
  content_.bundle("base", {{"base/a.txt", "a"}}, {.cacheType = CacheType::InScene});
  content_.bundle("child", {{"child/a.txt", "a"}}, {.cacheType = CacheType::InScene, .dependencies = {{"base"}}});
  content_.install();
  // "shared" and "base" are left out on purpose: they are opened only as dependencies of keeper
  // and child.
  for (const char* name : {"none", "inscene", "alltime", "busy", "keeper", "child"})
    ASSERT_TRUE(manager().LoadAsset(pack(name), std::string(name) + "/a.txt", "")) << name;

  // This load is not stepped before the release, so its count of 1 is what keeps an InScene bundle
  // open.
  auto inFlight = loadAsync("busy", "busy/a.txt");  // the bundle is open: the load is counted at once
  ASSERT_EQ(info("busy")->Ref(), 1);

  manager().ReleaseSceneCachedBundleOnSceneSwitch();
  auto isOpen = [](const char* name) { return info(name)->isDone && info(name)->bundle != nullptr; };
  EXPECT_FALSE(isOpen("none"));
  EXPECT_FALSE(isOpen("inscene"));
  EXPECT_TRUE(isOpen("alltime"));
  EXPECT_TRUE(isOpen("busy"));
  EXPECT_TRUE(isOpen("shared"));
  EXPECT_TRUE(isOpen("keeper"));
  EXPECT_FALSE(isOpen("base"));
  EXPECT_FALSE(isOpen("child"));
  EXPECT_TRUE(log_.contains("AssetManager.UnloadAssetBundle bundle:none unloaded ref:0 cache type: None"));
  EXPECT_TRUE(log_.contains("AssetManager.UnloadAssetBundle bundle:inscene unloaded ref:0 cache type: InScene"));
  // The four left are alltime, busy, shared and keeper.
  EXPECT_EQ(openArchives(), 4u);

  ASSERT_TRUE(stepUntil(world_, [&] { return inFlight.task.isDone(); }));
  EXPECT_TRUE(inFlight.reported->value_or(nullptr));
  // By now busy has a count of 0, yet as an InScene bundle it has to wait for the next scene
  // switch.
  manager().Update();  // the periodic release closes None bundles only
  EXPECT_TRUE(isOpen("busy"));
  ASSERT_TRUE(manager().LoadAsset(pack("none"), "none/a.txt", ""));  // a closed bundle opens again on use
  manager().Update();
  EXPECT_FALSE(isOpen("none"));
  // The same call that spared busy now closes it, because its load has ended. Shared still stays,
  // as keeper is open and depends on it.
  manager().ReleaseSceneCachedBundleOnSceneSwitch();
  EXPECT_FALSE(isOpen("busy"));
  EXPECT_TRUE(isOpen("alltime"));
  EXPECT_TRUE(isOpen("shared"));
}

TEST_F(BundleRuntime, ReleaseReportsAndResetsANegativeCount) {
  content_.packFolder("ui/");
  content_.bundle("ui", {{"ui/a.txt", "a"}});
  content_.install();
  ASSERT_TRUE(manager().LoadAsset(pack("ui"), "ui/a.txt", ""));
  // Forces a count that balanced loads cannot produce. The release must report it, set it back to
  // 0 and still close the bundle.
  info("ui")->refCount = -2;
  manager().ReleaseSceneCachedBundleOnSceneSwitch();
  EXPECT_TRUE(log_.containsError("AssetManager.Unload bundle:ui refCount(-2) incorrect!"));
  EXPECT_EQ(info("ui")->Ref(), 0);
  EXPECT_FALSE(info("ui")->isDone);
}

TEST_F(BundleRuntime, UndownloadedBundleLoadsEndAfterTheOpenError) {
  content_.packFolder("mod/");
  content_.bundle("mod", {{"mod/a.txt", "a"}}, {.location = Location::Undownload});
  content_.scene("Arena", "mod");
  content_.install();
  // An undownloaded bundle has no place on disk, so its address is empty and opening it must fail.
  EXPECT_EQ(info("mod")->url(), "");

  auto load = loadAsync("mod", "mod/a.txt");
  auto scene = manager().LoadScene(*content_.checklist()->GetScene("Arena"));
  // Both tasks have to end by themselves after the failed open; a load that kept waiting for the
  // archive would make stepUntil return false.
  ASSERT_TRUE(stepUntil(world_, [&] { return load.task.isDone() && scene.isDone(); }));
  EXPECT_FALSE(load.reported->has_value());  // no callback
  // The task ran to its end instead of being cancelled, even though no callback was made.
  EXPECT_FALSE(load.task.wasStopped());
  EXPECT_TRUE(log_.containsError("BundleRuntimeManager.LoadAssetBundleAsync can't async load bundle: mod"));
  EXPECT_FALSE(info("mod")->isLoading);
  EXPECT_EQ(info("mod")->Ref(), 0);
  EXPECT_NE(engine::SceneManager::GetActiveScene()->name(), "Arena");

  EXPECT_FALSE(manager().LoadAsset(pack("mod"), "mod/a.txt", ""));
  EXPECT_TRUE(log_.containsError("BundleRuntimeManager._LoadAssetBundle can't load bundle: mod"));
}

TEST_F(BundleRuntime, BundleFilesAreFoundByLocationBehindTheirNamePrefix) {
  // No packFolder is needed, since these assets lie at the root and not below a folder.
  auto shipped = content_.bundle("bgm01", {{"bgm01.txt", "la"}}, {.location = Location::Streaming});
  auto installed = content_.bundle("音乐", {{"音乐.txt", "la"}}, {.location = Location::Data});
  content_.install();
  const std::string package = world_.packagePath() + "/bundle/";
  const std::string persistent = world_.persistentPath() + "/bundle/";
  EXPECT_EQ(info("bgm01")->url(), package + "bgm01." + std::to_string(shipped->checksum));
  EXPECT_EQ(info("音乐")->url(), persistent + "音乐." + std::to_string(installed->checksum));
  // The offset is two bytes for each UTF-16 code unit of the name: 5 units give 10, and 2 units
  // give 4. Counting UTF-8 bytes would give 12 for the second name, and the archive would be read
  // from the wrong place.
  EXPECT_EQ(info("bgm01")->archiveOffset(), 10u);  // five characters
  EXPECT_EQ(info("音乐")->archiveOffset(), 4u);    // two UTF-16 code units, six UTF-8 bytes

  EXPECT_TRUE(manager().LoadAsset(pack("bgm01"), "bgm01.txt", "TextAsset"));
  auto load = loadAsync("音乐", "音乐.txt", "TextAsset");
  ASSERT_TRUE(stepUntil(world_, [&] { return load.task.isDone(); }));
  EXPECT_TRUE(load.reported->value_or(nullptr));
}

TEST_F(BundleRuntime, SynchronousOpenDuringAnAsyncOneKeepsOneArchive) {
  content_.packFolder("ui/");
  content_.bundle("ui", {{"ui/a.txt", "a"}});
  content_.install();

  auto load = loadAsync("ui", "ui/a.txt");
  ASSERT_TRUE(info("ui")->isLoading);
  // Opens the archive at once while the asynchronous open is still pending, so two opens of the
  // same file now compete.
  ASSERT_TRUE(manager().LoadAsset(pack("ui"), "ui/a.txt", ""));
  // Remembers the synchronous result, which must win: assets already loaded came from this
  // archive.
  auto opened = info("ui")->bundle;
  ASSERT_TRUE(stepUntil(world_, [&] { return load.task.isDone(); }));

  EXPECT_EQ(info("ui")->bundle, opened);  // the asynchronous duplicate was closed
  EXPECT_TRUE(opened->isLoaded());
  EXPECT_EQ(openArchives(), 1u);
  EXPECT_TRUE(load.reported->value_or(nullptr));
}

TEST_F(BundleRuntime, AStoppedLoadLeavesNoFlagOrCountBehind) {
  content_.packFolder("ui/");
  content_.bundle("ui", {{"ui/a.txt", "a"}});
  content_.install();

  // The returned handle is dropped at once, and the check below shows that the load keeps running
  // without it.
  loadAsync("ui", "ui/a.txt");
  ASSERT_TRUE(info("ui")->isLoading);
  // Stopping cuts the load off in the middle of the open, so the flag has to be cleared on the way
  // out and not by the normal end of the load.
  CoroutineHelper::StopAll();
  EXPECT_FALSE(info("ui")->isLoading);

  // With the archive open, the next load goes straight to reading the asset and is counted, so
  // this second stop interrupts it at a different point.
  ASSERT_TRUE(manager().LoadAsset(pack("ui"), "ui/a.txt", ""));
  loadAsync("ui", "ui/a.txt");
  ASSERT_EQ(info("ui")->Ref(), 1);
  CoroutineHelper::StopAll();
  EXPECT_EQ(info("ui")->Ref(), 0);

  auto wait = CoroutineHelper::Run(manager().WaitBundleAllLoaded());
  // No world step happens here: a flag left behind would keep this wait from finishing at once.
  EXPECT_TRUE(wait.isDone());
}

TEST_F(BundleRuntime, WaitBundleAllLoadedEndsOnceNoOpenIsInFlight) {
  content_.packFolder("ui/").packFolder("fx/");
  content_.bundle("ui", {{"ui/a.txt", "a"}});
  content_.bundle("fx", {{"fx/a.txt", "a"}});
  content_.install();

  auto ui = loadAsync("ui", "ui/a.txt");
  auto fx = loadAsync("fx", "fx/a.txt");
  // The wait starts while both opens are pending, so it must stay unfinished until the slower one
  // is done.
  auto wait = CoroutineHelper::Run(manager().WaitBundleAllLoaded());
  ASSERT_TRUE(stepUntil(world_, [&] { return wait.isDone(); }));
  EXPECT_TRUE(info("ui")->isDone);
  EXPECT_TRUE(info("fx")->isDone);
}

TEST_F(BundleRuntime, ABundleListingItselfStillOpens) {
  content_.packFolder("loop/");
  // The bundle depends on itself; waiting for its own open to end before starting it would never
  // finish.
  content_.bundle("loop", {{"loop/a.txt", "a"}}, {.dependencies = {{"loop"}}});
  content_.install();

  auto load = loadAsync("loop", "loop/a.txt");
  ASSERT_TRUE(stepUntil(world_, [&] { return load.task.isDone(); }));
  EXPECT_TRUE(load.reported->value_or(nullptr));
  EXPECT_EQ(openArchives(), 1u);
}

TEST_F(BundleRuntime, InitializeClosesArchivesAndKeepsLoadedObjects) {
  content_.packFolder("ui/");
  content_.bundle("ui", {{"ui/a.txt", "a"}});
  content_.install();
  auto text = manager().LoadAsset(pack("ui"), "ui/a.txt", "TextAsset");
  ASSERT_TRUE(text);
  // Holding the old record keeps it alive, so its address cannot be reused and the comparison
  // below is reliable.
  auto before = info("ui");

  manager().Initialize();
  EXPECT_EQ(openArchives(), 0u);
  // Closing the archive must not destroy assets that callers still hold.
  EXPECT_FALSE(text->destroyed());
  EXPECT_NE(info("ui"), before);  // a fresh table from the checklist
  EXPECT_FALSE(info("ui")->isDone);

  XLoader::CurrentCheckList = nullptr;
  manager().Initialize();
  // Without a checklist the table is empty, so a lookup gives null instead of an old record.
  EXPECT_FALSE(info("ui"));
}

}  // namespace
}  // namespace shell
