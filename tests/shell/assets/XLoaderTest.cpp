/*
 * Runs the loader end to end against real bundle archives on disk and checks what it returns, logs
 * and releases. The first fixture writes a small package tree and checklist for each test; the
 * second copies a prebuilt tree. A test then calls Initialize, which reads a checklist and fills
 * the bundle table, asks for assets, and steps the world until callbacks have run or tasks are
 * done. The current checklist, the bundle table and the atlas request handlers are process-wide,
 * so both fixtures reset them in TearDown. Log text is part of the tested behaviour.
 */
#include "shell/assets/XLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "BundleTestContent.h"
#include "platform/assets/AssetBundle.h"
#include "platform/assets/AssetTestSupport.h"
#include "platform/assets/Material.h"
#include "platform/assets/ScriptableAsset.h"
#include "platform/assets/TextAsset.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/testing/World.h"
#include "platform/luavm/Env.h"
#include "shell/assets/lua_assets.h"
#include "support/LogCapture.h"

namespace shell {
namespace {

using loadertest::Content;
using loadertest::info;
using loadertest::stepUntil;
using Location = XChecklist::Location;
using CacheType = XChecklist::CacheType;
using Asset = std::shared_ptr<engine::Object>;

// The two 16x8 rects lie one above the other (y 0 and y 8) and together cover the 16x16 image that
// SetUp packs. The tag equals the atlas name in ui/ok.sprite and the sprite pack's name, and that
// is how a request for the atlas finds this file.
const char* kAtlas = R"({"type":"SpriteAtlas","tag":"ui_common","texture":{"$asset":"spriteatlas/ui_common.png"},
  "sprites":[{"name":"btn_ok","rect":[0,0,16,8]},{"name":"btn_cancel","rect":[0,8,16,8]}]})";
// The root object named Floor lets a test tell that the scene was built from the bundle's data.
const char* kArena = R"({"type":"Scene","name":"Arena","roots":[{"name":"Floor"}]})";

// Leaves Initialize to the tests, because several of them change, add or remove a checklist before
// the loader first reads one.
class Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    // A built-in scene lives in code, so Town loads even when there is no checklist at all.
    engine::SceneManager::registerBuiltInScene("Town", [](engine::Scene& scene) { scene.createGameObject("Map"); });
    // These four folder rules are the number that the Lua checklist test expects from
    // GetBundleRules; adding one here means changing it there.
    content_.packFolder("ui/").packFolder("mod/").packFolder("spriteatlas/").packFolder("arena/");
    // No location is given, and the error for ui/missing.txt shows that such a bundle counts as
    // Streaming.
    content_.bundle("ui", {{"ui/a.txt", "alpha"}, {"ui/b.txt", "beta"}, {"ui/icon.png", assettest::makePng(4, 4)},
                           {"ui/ok.sprite", R"({"type":"Sprite","atlas":"ui_common","sprite":"btn_ok"})"}});
    // The checklist lists this bundle but marks it as not downloaded, so its name resolves and the
    // load still has to fail.
    content_.bundle("mod", {{"mod/a.txt", "a"}}, {.location = Location::Undownload});
    // The atlas and the image it refers to share one bundle, and AllTime should keep that bundle
    // through scene switches.
    content_.bundle("spriteatlas", {{"spriteatlas/ui_common.png", assettest::makePng(16, 16)},
                                    {"spriteatlas/ui_common.spriteatlas", kAtlas}},
                    {.location = Location::Data, .cacheType = CacheType::AllTime});
    content_.bundle("arena", {{"arena/arena.scene", kArena}});
    content_.scene("Arena", "arena");
    // No bundle holds a path under hud/buttons. Such a sprite is found through this pack:
    // hud/buttons/btn_ok.png matches the listed folder, and btn_ok is then looked up in the atlas.
    content_.spritePack("ui_common", "spriteatlas/ui_common.spriteatlas", {"hud/buttons"});
    // Version 3 marks the shipped checklist. Tests give other checklists 7 or 9, so the version
    // read back tells which one was taken.
    content_.checklist()->SetVersion(3);
    // Saving comes last so that the written checklist holds the bundles, scene, sprite pack and
    // version set above.
    content_.save(world_.packagePath());
  }
  // The checklist is cleared before the bundle manager is initialized again, since its table is
  // built from the current checklist. Otherwise the next test would start with this one's bundles.
  // Dropping the atlas handlers keeps the handler count of 1 true for the test that checks it.
  void TearDown() override {
    XLoader::CurrentCheckList = nullptr;
    BundleRuntimeManager::Instance().Initialize();
    engine::SpriteAtlasManager::atlasRequested.clear();
    engine::SpriteAtlasManager::reset();
  }

  // Counts what the engine itself holds open, so an archive that has left the manager's table
  // still shows up here.
  static size_t openArchives() { return engine::AssetBundle::GetAllLoadedAssetBundles().size(); }
  // The installed checklist has the same file name as the shipped one and differs by its root
  // folder.
  std::string installedChecklist() const { return world_.persistentPath() + "/checklist"; }

  // Starts an asynchronous load and records what it reports.
  struct Reported {
    engine::TaskHandle task;
    // Has three states: an empty optional means the callback never ran, a null inside means it
    // reported a failure, and otherwise it holds the asset. It is shared because the callback
    // writes to it after loadAsync has returned.
    std::shared_ptr<std::optional<Asset>> asset = std::make_shared<std::optional<Asset>>();
  };
  static Reported loadAsync(const std::string& path, const std::string& type = "") {
    Reported r;
    // The lambda takes its own copy of the pointer, so it does not depend on the local r, which is
    // gone by the time a later frame calls back.
    auto asset = r.asset;
    r.task = XLoader::LoadAsync(path, type, [asset](Asset a) { *asset = std::move(a); });
    return r;
  }

  // Members are destroyed in reverse order, so the world declared first outlives the log capture
  // and the content.
  engine::testing::World world_;
  testsupport::LogCapture log_;
  Content content_;
};

TEST_F(Loader, InitializeReadsTheShippedOrTheInstalledChecklist) {
  XLoader::Initialize(false);
  ASSERT_TRUE(XLoader::CurrentCheckList);
  EXPECT_EQ(XLoader::CurrentCheckList->Version(), 3);
  EXPECT_TRUE(info("ui"));  // the bundle table follows the checklist
  EXPECT_EQ(engine::SpriteAtlasManager::atlasRequested.count(), 1u);

  // The same content is saved again under the other root, so the version is the one thing that
  // differs between the two checklists: 3 shipped, 7 installed.
  content_.checklist()->SetVersion(7);
  content_.save(world_.persistentPath());
  XLoader::Initialize(false);  // the installed checklist is read only when asked for
  EXPECT_EQ(XLoader::CurrentCheckList->Version(), 3);
  XLoader::Initialize(true);
  EXPECT_EQ(XLoader::CurrentCheckList->Version(), 7);
  EXPECT_TRUE(log_.contains("[XLoader.Initialize]Load Checklist in ext path: " + installedChecklist()));
  EXPECT_EQ(engine::SpriteAtlasManager::atlasRequested.count(), 1u) << "listening once, however often called";
}

TEST_F(Loader, AnInstalledChecklistThatCannotBeReadOrLoadedLeavesTheShippedOneCurrent) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* message;
  };
  // The damaged file is JSON cut off after "version":9, so a parser that kept what it had read
  // would show 9 instead of 3. In the second case the checklist path itself becomes a folder that
  // is not empty.
  const Case cases[] = {
      {"damaged", [](const std::string& path) { engine::files::writeAtomic(path, R"({"version":9,"bundles":[{)"); },
       "[XLoader.Initialize] Checklist damaged, the shipped one serves: "},
      {"a folder", [](const std::string& path) { std::filesystem::create_directories(path + "/x"); },
       "is not a regular file"},
  };
  for (const auto& c : cases) {
    // The previous round leaves its file in place, as the check further down demands, and a folder
    // cannot be created where a file of that name exists.
    std::filesystem::remove_all(installedChecklist());
    c.make(installedChecklist());
    log_.clear();
    XLoader::Initialize(true);
    ASSERT_TRUE(XLoader::CurrentCheckList) << c.what;
    EXPECT_EQ(XLoader::CurrentCheckList->Version(), 3) << c.what;
    EXPECT_TRUE(log_.containsError(c.message)) << c.what;
    EXPECT_TRUE(std::filesystem::exists(installedChecklist())) << c.what << ": the next update replaces it";
    EXPECT_TRUE(XLoader::Load("ui/a.txt")) << c.what;
  }
}

TEST_F(Loader, InitializeWhileAnAssetIsReadLetsThatLoadComplete) {
  XLoader::Initialize(false);
  auto load = loadAsync("ui/b.txt", "TextAsset");
  // Until the bundle is open and the read under way.
  ASSERT_TRUE(stepUntil(world_, [] { return info("ui")->Ref() == 1; }));
  // Initializes again while the read still holds its reference to the bundle. The load has to
  // finish with the archive it began with, although the table is being set up anew.
  XLoader::Initialize(false);
  ASSERT_TRUE(stepUntil(world_, [&] { return load.task.isDone(); }));
  ASSERT_TRUE(load.asset->has_value());
  // The first star reaches through the shared pointer to the optional, the second takes the asset
  // out of it; the assertion above makes the second one valid.
  auto text = std::dynamic_pointer_cast<engine::TextAsset>(**load.asset);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "beta");

  // The same interruption for a scene, which needs its bundle during the build and not just for
  // reading one asset.
  auto scene = XLoader::LoadSceneAsync("Arena", nullptr);
  ASSERT_TRUE(stepUntil(world_, [] { return info("arena")->Ref() == 1; }));
  XLoader::Initialize(false);
  ASSERT_TRUE(stepUntil(world_, [&] { return scene.isDone(); }));
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Arena");
  EXPECT_EQ(openArchives(), 0u) << "the archives the loads kept open close when they end";
}

// An empty file is treated differently from a damaged one: it is deleted at once and logged as a
// plain message, whereas a damaged one stays on disk and is logged as an error.
TEST_F(Loader, AnEmptyInstalledChecklistIsDeletedAndTheShippedOneServes) {
  ASSERT_TRUE(engine::files::writeAtomic(installedChecklist(), ""));
  XLoader::Initialize(true);
  EXPECT_TRUE(log_.contains("[XLoader.Initialize] Checklist damaged, delete now: " + installedChecklist() + "..."));
  EXPECT_FALSE(std::filesystem::exists(installedChecklist()));
  ASSERT_TRUE(XLoader::CurrentCheckList);
  EXPECT_EQ(XLoader::CurrentCheckList->Version(), 3);
}

TEST_F(Loader, WithoutAChecklistLoadsFailAndBuiltInScenesStillLoad) {
  // Removed after SetUp has written it and before Initialize, so neither root holds a checklist.
  std::filesystem::remove(world_.packagePath() + "/checklist");
  XLoader::Initialize(false);
  EXPECT_FALSE(XLoader::CurrentCheckList);
  EXPECT_TRUE(log_.contains("[XLoader.Initialize]Checklist not exist " + installedChecklist()));

  EXPECT_FALSE(XLoader::Load("ui/a.txt"));
  EXPECT_TRUE(log_.containsError("[XLoader.Load] no checklist is current"));
  auto load = loadAsync("ui/a.txt");
  // The task is done without a single world step and the callback has not run: with no checklist
  // the load ends inside the call.
  EXPECT_TRUE(load.task.isDone());
  EXPECT_FALSE(load.asset->has_value());
  EXPECT_TRUE(log_.containsError("[XLoader._DoLoadAsync] no checklist is current"));
  // Checked at the end of the test, after the frames that load Town, so a callback that came late
  // would be noticed too.
  bool called = false;
  XLoader::LoadSpriteAsync("hud/buttons/btn_ok.png", [&](auto) { called = true; });
  EXPECT_TRUE(log_.containsError("[XLoader.LoadSpriteAsync] no checklist is current"));

  std::optional<bool> loaded;
  XLoader::LoadSceneAsync("Town", [&](bool ok) { loaded = ok; });
  ASSERT_TRUE(stepUntil(world_, [&] { return loaded.has_value(); }));
  EXPECT_TRUE(*loaded);
  EXPECT_FALSE(called);
}

TEST_F(Loader, LoadsAssetsOfTheRequestedType) {
  XLoader::Initialize(false);
  auto text = XLoader::Load<engine::TextAsset>("ui/a.txt");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "alpha");
  EXPECT_TRUE(log_.contains("[XLoader] Load: (ui/a.txt : TextAsset)"));
  EXPECT_TRUE(log_.contains("[XLoader] (ui/a.txt : TextAsset) Loaded."));
  EXPECT_TRUE(XLoader::Load("UI/A.TXT"));  // any case, any type
  EXPECT_TRUE(log_.contains("[XLoader] Load: (UI/A.TXT : Object)"));
  EXPECT_FALSE(XLoader::Load<engine::Sprite>("ui/a.txt"));  // of another type
  EXPECT_TRUE(XLoader::Load<engine::Sprite>("ui/icon.png"));  // an image asked for as a sprite

  auto async = loadAsync("ui/b.txt", "TextAsset");
  ASSERT_TRUE(stepUntil(world_, [&] { return async.task.isDone(); }));
  // If the callback never ran, value_or gives null, the cast gives null as well, and the assertion
  // below fails cleanly instead of reading an empty optional.
  auto b = std::dynamic_pointer_cast<engine::TextAsset>(async.asset->value_or(nullptr));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->text(), "beta");
}

TEST_F(Loader, FailedLoadsAreLoggedAndReportNone) {
  XLoader::Initialize(false);
  // This has to be the first load of the test: the archive count of 0 below proves something only
  // while no other load has opened a bundle.
  EXPECT_FALSE(XLoader::Load(""));
  EXPECT_TRUE(log_.containsError("[XLoader.Load] sent empty/null path!"));
  EXPECT_EQ(openArchives(), 0u);  // no bundle was touched

  struct Case {
    std::string path;
    std::string syncError;
    std::string asyncError;
    // Separates two kinds of failure. When no bundle can be named for the path, the callback is
    // not called; once a bundle is known and the asset cannot be had from it, the callback runs
    // with null.
    bool callsBack;
  };
  // The bundle name in the message comes from the path: nowhere/a.txt loses its extension and its
  // slash becomes an underscore, giving nowhere_a. The checklist has no such bundle.
  const std::vector<Case> cases = {
      {"", "[XLoader.Load] sent empty/null path!", "[XLoader._DoLoadAsync] sent empty/null path!", false},
      {"nowhere/a.txt", "[XLoader.Load] can not find bundle pack: [nowhere_a] for res [nowhere/a.txt]",
       "[XLoader._DoLoadAsync] can not find bundle pack: [nowhere_a] for res [nowhere/a.txt]", false},
      {"ui/missing.txt", "[XLoader] Can't find ui/missing.txt in Location(Streaming)",
       "[XLoader._DoLoadAsync] Can't find ui/missing.txt in Location(Streaming)", true},
      {"mod/a.txt", "[XLoader] Can't find mod/a.txt in Location(Undownload)",
       "[XLoader._DoLoadAsync] Can't find mod/a.txt in Location(Undownload)", true},
  };
  for (const auto& c : cases) {
    // Cleared in each round so that a message from an earlier case cannot satisfy this one.
    log_.clear();
    EXPECT_FALSE(XLoader::Load(c.path)) << c.path;
    EXPECT_TRUE(log_.containsError(c.syncError)) << c.path;
    auto load = loadAsync(c.path);
    ASSERT_TRUE(stepUntil(world_, [&] { return load.task.isDone(); })) << c.path;
    EXPECT_TRUE(log_.containsError(c.asyncError)) << c.path;
    EXPECT_EQ(load.asset->has_value(), c.callsBack) << c.path;
    if (c.callsBack) {
      EXPECT_FALSE(**load.asset) << c.path;
    }
  }
  // This works because mod/a.txt is the last case: the log was last cleared at the start of its
  // round. A case added after it would wipe this message.
  EXPECT_TRUE(log_.containsError("BundleRuntimeManager.LoadAssetBundleAsync can't async load bundle: mod"));
}

TEST_F(Loader, LoadMultiKeepsOrderAndLengthWithNoneWhereALoadFailed) {
  XLoader::Initialize(false);
  // The failing path stands in the middle, so the test shows both that later loads still run and
  // that results keep their places.
  auto assets = XLoader::LoadMulti({"ui/a.txt", "nowhere/a.txt", "ui/b.txt"});
  ASSERT_EQ(assets.size(), 3u);
  EXPECT_TRUE(assets[0]);
  EXPECT_FALSE(assets[1]);
  EXPECT_TRUE(assets[2]);
  EXPECT_TRUE(log_.containsError("can not find bundle pack: [nowhere_a]"));
}

TEST_F(Loader, LoadMultiAsyncCallsBackOnceEveryLoadEnded) {
  XLoader::Initialize(false);
  std::optional<std::vector<Asset>> none;
  // With nothing to wait for, the callback runs inside the call, before any world step.
  XLoader::LoadMultiAsync({}, [&](std::vector<Asset> assets) { none = std::move(assets); });
  ASSERT_TRUE(none.has_value());  // at once
  EXPECT_TRUE(none->empty());

  std::optional<std::vector<Asset>> results;
  int calls = 0;
  // Mixes the ways an entry can fail: no path given, no bundle for the path, and a bundle that
  // lacks the asset. The first two give a single load no callback, yet the whole must still
  // complete with five slots.
  XLoader::LoadMultiAsync({"ui/a.txt", std::nullopt, "nowhere/a.txt", "ui/missing.txt", "ui/b.txt"},
                          [&](std::vector<Asset> assets) {
                            ++calls;
                            results = std::move(assets);
                          });
  EXPECT_TRUE(log_.containsError("path"));
  ASSERT_TRUE(stepUntil(world_, [&] { return results.has_value(); }));
  ASSERT_EQ(results->size(), 5u);
  // Turns a slot into text, with "-" for null, so a wrong order and a missing asset both show up
  // in the comparisons.
  auto text = [&](size_t i) {
    auto t = std::dynamic_pointer_cast<engine::TextAsset>((*results)[i]);
    return t ? t->text() : std::string("-");
  };
  EXPECT_EQ(text(0), "alpha");
  EXPECT_EQ(text(1), "-");
  EXPECT_EQ(text(2), "-");
  EXPECT_EQ(text(3), "-");
  EXPECT_EQ(text(4), "beta");
  // A few more frames give a second, unwanted callback the chance to arrive before the count is
  // checked.
  world_.step(3);
  EXPECT_EQ(calls, 1);
}

TEST_F(Loader, LoadSceneAsyncLoadsBuiltInAndBundleScenesAfterTheRelease) {
  XLoader::Initialize(false);
  // Opens the ui bundle first, so that its release by the scene switch can be seen below.
  ASSERT_TRUE(XLoader::Load("ui/a.txt"));
  ASSERT_TRUE(info("ui")->isDone);

  std::optional<bool> town;
  XLoader::LoadSceneAsync("Town", [&](bool ok) { town = ok; });
  EXPECT_FALSE(info("ui")->isDone);  // released at once
  ASSERT_TRUE(stepUntil(world_, [&] { return town.has_value(); }));
  EXPECT_TRUE(*town);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Town");
  EXPECT_TRUE(log_.contains("XLoader.LoadScene native loading: Town"));
  EXPECT_TRUE(log_.contains("XLoader.LoadScene Town loaded"));

  std::optional<bool> arena;
  XLoader::LoadSceneAsync("Arena", [&](bool ok) { arena = ok; });
  ASSERT_TRUE(stepUntil(world_, [&] { return arena.has_value(); }));
  EXPECT_TRUE(*arena);
  EXPECT_TRUE(log_.contains("XLoader.LoadScene bundle loading: Arena"));
  auto* scene = engine::SceneManager::GetActiveScene();
  EXPECT_EQ(scene->name(), "Arena");
  EXPECT_TRUE(scene->findRoot("Floor"));
  // The finished scene load has given back its reference; a count left above 0 would mean the
  // bundle is still held.
  EXPECT_EQ(info("arena")->Ref(), 0);

  // A name that is neither built in nor in the checklist still gets its callback, with false, so a
  // caller waiting for it is not left hanging.
  std::optional<bool> unknown;
  XLoader::LoadSceneAsync("Nowhere", [&](bool ok) { unknown = ok; });
  ASSERT_TRUE(stepUntil(world_, [&] { return unknown.has_value(); }));
  EXPECT_FALSE(*unknown);
}

// With a fixed step the bundle's open and the scene's build take the same frames in every run: each run
// switches away first, so the scene's bundle is released and opened again.
TEST_F(Loader, BundleSceneLoadsFinishOnTheSameFrameInEveryRun) {
  XLoader::Initialize(false);
  std::vector<int64_t> frames;
  for (int run = 0; run < 3; ++run) {
    std::optional<bool> town;
    XLoader::LoadSceneAsync("Town", [&](bool ok) { town = ok; });
    ASSERT_TRUE(stepUntil(world_, [&] { return town.has_value(); }));
    // Makes sure the switch to Town released the bundle; if it were still open, later runs would
    // skip the open and take fewer frames than the first.
    ASSERT_FALSE(info("arena")->isDone);

    const int64_t requested = engine::Time::frameCount();
    std::optional<bool> arena;
    XLoader::LoadSceneAsync("Arena", [&](bool ok) { arena = ok; });
    ASSERT_TRUE(stepUntil(world_, [&] { return arena.has_value(); }));
    EXPECT_TRUE(*arena);
    // Stores the difference, since the frame counter itself keeps growing from run to run.
    frames.push_back(engine::Time::frameCount() - requested);
  }
  EXPECT_EQ(frames, std::vector<int64_t>(3, frames.front()));
  EXPECT_LE(frames.front(), 3) << "the open and the build each complete on the frame after their request";
}

TEST_F(Loader, LoadSceneRefusesBundleScenesAfterTheRelease) {
  XLoader::Initialize(false);
  XLoader::LoadScene("Town");
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Town");
  ASSERT_TRUE(XLoader::Load("ui/a.txt"));

  // A bundle has to be opened over several frames, which this synchronous call refuses to do. The
  // refusal leaves Town active, but the release that comes with a scene switch has already
  // happened.
  XLoader::LoadScene("Arena");
  EXPECT_TRUE(log_.containsError("[XLoader] can't load scene in sync load Arena"));
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Town");
  EXPECT_FALSE(info("ui")->isDone);  // the scene-switch release still ran
}

TEST_F(Loader, LoadSpriteAsyncFromBundlesAndSpritePacks) {
  XLoader::Initialize(false);
  // An entry means that the callback ran, and a null value that it reported no sprite. A path
  // without an entry was never answered.
  std::map<std::string, std::shared_ptr<engine::Sprite>> got;
  auto load = [&](const std::string& path) {
    // The path is captured by value because the callback can run after the helper's parameter is
    // gone; the map outlives the waiting below.
    XLoader::LoadSpriteAsync(path, [&got, path](std::shared_ptr<engine::Sprite> s) { got[path] = std::move(s); });
  };
  load("hud/buttons/btn_ok.png");   // the pack lists the sprite's folder
  load("hud/buttons/missing.png");  // the atlas lacks it
  load("ui/icon.png");             // a bundle holds the path itself
  load("nothing/x.png");
  // Three of the four requests call back. The one for nothing/x.png does not, and the extra frames
  // afterwards would reveal a late answer.
  ASSERT_TRUE(stepUntil(world_, [&] { return got.size() == 3; }));
  world_.step(3);

  ASSERT_TRUE(got["hud/buttons/btn_ok.png"]);
  EXPECT_EQ(got["hud/buttons/btn_ok.png"]->name(), "btn_ok");
  EXPECT_EQ(got["hud/buttons/btn_ok.png"]->rect(), (engine::Sprite::Rect{0, 0, 16, 8}));
  EXPECT_FALSE(got["hud/buttons/missing.png"]);
  EXPECT_TRUE(log_.containsError("has no sprite missing.png"));
  ASSERT_TRUE(got["ui/icon.png"]);
  EXPECT_EQ(got["ui/icon.png"]->texture()->width(), 4);
  // Uses contains because the index operator would insert the key and so make the entry exist.
  EXPECT_FALSE(got.contains("nothing/x.png"));
  EXPECT_TRUE(log_.containsError("nothing/x.png can't find any where"));
}

TEST_F(Loader, AtlasRequestsAreAnsweredFromSpritePacks) {
  XLoader::Initialize(false);
  auto sprite = XLoader::Load<engine::Sprite>("ui/ok.sprite");  // packed: asks for its atlas
  ASSERT_TRUE(sprite);
  EXPECT_TRUE(log_.contains("XLoader._SpriteAtlasRequested: ui_common"));
  // Load returns the sprite before its atlas has arrived; the binding follows on later frames. The
  // sprite file has no rect of its own, so the 16x8 rect below must come from the atlas.
  ASSERT_TRUE(stepUntil(world_, [&] { return sprite->isBound(); }));
  EXPECT_EQ(sprite->rect(), (engine::Sprite::Rect{0, 0, 16, 8}));

  bool answered = false;
  engine::SpriteAtlasManager::requestAtlas("nope", [&](auto) { answered = true; });
  EXPECT_TRUE(log_.containsError("XLoader._SpriteAtlasRequested can't find spriteAtlas nope in resource!"));
  world_.step(3);
  EXPECT_FALSE(answered);  // no pack: the handler does not answer
}

TEST_F(Loader, UnloadUnusedAssetsCompletesOnALaterFrame) {
  // No Initialize is needed here, so this call works without a current checklist.
  auto operation = XLoader::UnloadUnusedAssets();
  ASSERT_TRUE(operation);
  EXPECT_FALSE(operation->isDone());
  world_.step();
  EXPECT_TRUE(operation->isDone());
}

TEST_F(Loader, LuaReachesTheLoaderWithTypeNames) {
  XLoader::Initialize(false);
  registerAssetClasses();
  auto env = luavm::Env::create();
  ASSERT_TRUE(env);
  // Results go into Lua globals, which the checks below read back. The callbacks fire as the world
  // steps, after the script has ended. The list with its failure at the end matters most: a plain
  // Lua table drops a trailing nil from its length, so both # and n must still give 3.
  auto ran = env->doString(R"lua(
    loaded = CS.XLoader.Load("ui/a.txt", "TextAsset")
    wrongType = CS.XLoader.Load("ui/a.txt", "Sprite") == nil
    noPath = CS.XLoader.Load(nil) == nil
    version = CS.XLoader.CurrentCheckList.Version
    streaming = CS.XChecklist.Location.Streaming
    allTime = CS.XChecklist.CacheType.AllTime
    local multi = CS.XLoader.LoadMulti({"ui/a.txt", "nowhere/a.txt", "ui/b.txt"})
    multiHole = multi[1] ~= nil and multi[2] == nil and multi[3] ~= nil
    local tail = CS.XLoader.LoadMulti({"ui/a.txt", "ui/b.txt", "nowhere/a.txt"})
    multiLength = #tail == 3 and tail.n == 3 and #multi == 3
    byClass = CS.XLoader.Load("ui/a.txt", CS.TextAsset).text
    wrongClass = CS.XLoader.Load("ui/a.txt", CS.Sprite) == nil
    CS.XLoader.LoadMultiAsync({"nowhere/a.txt", "ui/b.txt", "nowhere/b.txt"}, function(list) asyncLength = #list end)
    CS.XLoader.LoadAsync("ui/b.txt", function(asset) anyType = asset ~= nil end)
    CS.XLoader.LoadAsync("ui/b.txt", "TextAsset", function(asset) typed = asset ~= nil end)
    CS.XLoader.LoadMultiAsync({"ui/a.txt", "ui/b.txt"}, function(list) multiAsync = #list end)
    CS.XLoader.LoadSpriteAsync("hud/buttons/btn_cancel.png", function(s) sprite = s; spriteName = s.name end)
    CS.XLoader.LoadSceneAsync("Town", function(ok) town = ok end)
  )lua");
  ASSERT_TRUE(ran) << ran.error();
  auto loaded = std::dynamic_pointer_cast<engine::TextAsset>(
      env->getGlobal<std::shared_ptr<engine::Object>>("loaded").value_or(nullptr));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->text(), "alpha");
  EXPECT_TRUE(env->getGlobal<bool>("wrongType").value_or(false));
  EXPECT_TRUE(env->getGlobal<bool>("noPath").value_or(false));
  EXPECT_EQ(env->getGlobal<int>("version"), 3);
  // Pins the numbers behind the names. Streaming and AllTime are both 2, but they belong to
  // different enumerations.
  EXPECT_EQ(env->getGlobal<int>("streaming"), 2);
  EXPECT_EQ(env->getGlobal<int>("allTime"), 2);
  EXPECT_TRUE(env->getGlobal<bool>("multiHole").value_or(false));
  EXPECT_TRUE(env->getGlobal<bool>("multiLength").value_or(false));
  EXPECT_EQ(env->getGlobal<std::string>("byClass"), "alpha");
  EXPECT_TRUE(env->getGlobal<bool>("wrongClass").value_or(false));
  EXPECT_TRUE(log_.containsError("[XLoader.Load] sent empty/null path!"));

  // Waits until each global has a value, whatever that value is. A callback that reports false
  // therefore ends the wait and fails in the checks below instead of running into the step limit.
  ASSERT_TRUE(stepUntil(world_, [&] {
    return env->getGlobal<bool>("town") && env->getGlobal<std::shared_ptr<engine::Sprite>>("sprite") &&
           env->getGlobal<int>("multiAsync") && env->getGlobal<bool>("typed") && env->getGlobal<bool>("anyType") &&
           env->getGlobal<int>("asyncLength");
  }));
  EXPECT_EQ(*env->getGlobal<int>("asyncLength"), 3);
  EXPECT_TRUE(*env->getGlobal<bool>("town"));
  EXPECT_EQ((*env->getGlobal<std::shared_ptr<engine::Sprite>>("sprite"))->name(), "btn_cancel");
  EXPECT_EQ(env->getGlobal<std::string>("spriteName"), "btn_cancel") << "a sprite reaches Lua as a Sprite";
  EXPECT_EQ(*env->getGlobal<int>("multiAsync"), 2);
  EXPECT_TRUE(*env->getGlobal<bool>("typed"));
  EXPECT_TRUE(*env->getGlobal<bool>("anyType"));
}

TEST_F(Loader, LuaReadsTheCurrentChecklistAndItsRecords) {
  XLoader::Initialize(false);
  registerAssetClasses();
  auto env = luavm::Env::create();
  ASSERT_TRUE(env);
  const std::string savePath = world_.persistentPath() + "/saved";
  // Passed as a global rather than pasted into the script, so characters in the path need no
  // escaping.
  ASSERT_TRUE(env->setGlobal("savePath", savePath));
  // The order matters for mod: its location is compared with Undownload first and changed to Data
  // afterwards. Asset paths are given in mixed case on purpose, as lookups are expected to ignore
  // case.
  auto ran = env->doString(R"lua(
    local c = CS.XLoader.CurrentCheckList
    local mod = c:GetPack("mod")
    modUndownloaded = mod.location == CS.XChecklist.Location.Undownload and mod.size > 0
    modFullName = mod:FullName() == "mod." .. mod.checksum
    modType = mod:Type() == CS.XChecklist.RecordType.Bundle
    local atlas = c:FindBundleByAsset("SpriteAtlas/ui_common.png")
    atlasCache = atlas.name == "spriteatlas" and atlas.cacheType == CS.XChecklist.CacheType.AllTime
    bundleName = c:GetBundleNameByAsset("Nowhere/At/All.png")
    packs = #c:GetPacks()
    scene = c:GetScene("Arena").inBundle
    pack = c:FindPackBySprite("hud/buttons/btn_ok.png").realName
    missing = c:GetPack("nope") == nil
    rules = #c:GetBundleRules()
    mod.location = CS.XChecklist.Location.Data
    local copy = CS.XChecklist.CreateFromData('{"version":5,"scripts":[{"name":"s","checksum":1,"size":2,"location":2}]}')
    copyScript = copy.Version == 5 and copy:GetScript("s").size == 2
    broken = CS.XChecklist.CreateFromData("{") == nil
    local empty = CS.XChecklist.CreateEmpty()
    empty:SetVersion(4)
    saved = empty:Save(savePath, false)
  )lua");
  ASSERT_TRUE(ran) << ran.error();
  for (const char* flag : {"modUndownloaded", "modFullName", "modType", "atlasCache", "missing", "copyScript",
                           "broken", "saved"}) {
    EXPECT_TRUE(env->getGlobal<bool>(flag).value_or(false)) << flag;
  }
  // Nowhere/At/All.png becomes nowhere_at_all: lower case, no extension, underscores for slashes.
  // The name is returned although no such bundle exists.
  EXPECT_EQ(env->getGlobal<std::string>("bundleName"), "nowhere_at_all");
  EXPECT_EQ(env->getGlobal<int>("packs"), 4);
  EXPECT_EQ(env->getGlobal<std::string>("scene"), "arena");
  EXPECT_EQ(env->getGlobal<std::string>("pack"), "spriteatlas/ui_common.spriteatlas");
  EXPECT_EQ(env->getGlobal<int>("rules"), 4);
  EXPECT_EQ(XLoader::CurrentCheckList->GetPack("mod")->location, Location::Data) << "the same record, edited";
  // Reads the file back through the parser, so the check covers what Save wrote and not just the
  // flag it returned.
  auto saved = XChecklist::CreateFromData(engine::files::read(savePath).value_or(""));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->Version(), 4);
}

// The content build's own output: the package tree of tests/fixtures/basic.
class PackedContent : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recursive copy merges into a package folder that may already exist and replaces files of
    // the same name.
    std::filesystem::copy(GS_BINARY_DIR "/fixtures/basic/package", world_.packagePath(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    XLoader::Initialize(false);
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use
    // the checklist without checking it again.
    ASSERT_TRUE(XLoader::CurrentCheckList);
  }
  void TearDown() override {
    XLoader::CurrentCheckList = nullptr;
    BundleRuntimeManager::Instance().Initialize();
    engine::SpriteAtlasManager::atlasRequested.clear();
    engine::SpriteAtlasManager::reset();
  }

  engine::testing::World world_;
  testsupport::LogCapture log_;
};

TEST_F(PackedContent, AssetsLoadWithTheBundlesTheyReference) {
  EXPECT_EQ(XLoader::CurrentCheckList->Version(), 7);
  auto hero = XLoader::Load<engine::GameObject>("prefab/hero.prefab");
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->name(), "Hero");

  // The config reaches four other bundles; the checklist lists them all and they open first.
  std::shared_ptr<engine::ScriptableAsset> config;
  // The path is in mixed case, while the bundle is known as config_hero, as the dependency checks
  // below show.
  XLoader::LoadAsync<engine::ScriptableAsset>("Config/Hero.asset", [&](auto asset) { config = std::move(asset); });
  ASSERT_TRUE(stepUntil(world_, [&] { return config != nullptr; }));
  EXPECT_EQ(config->getNumber("speed"), 3.0);
  auto material = std::dynamic_pointer_cast<engine::Material>(config->reference("/material"));
  ASSERT_TRUE(material);
  EXPECT_TRUE(material->GetTexture("_MainTex"));
  EXPECT_TRUE(config->reference("/prefab"));
  // Dependencies open one level deep: the material's own dependency was opened for the config.
  EXPECT_EQ(info("imagev1_hero_skin")->depended, std::set<std::string>{"config_hero"});
  EXPECT_TRUE(info("materials_hero")->depended.contains("config_hero"));

  EXPECT_FALSE(XLoader::Load("mods/dlc/extra.prefab"));  // a Mod bundle not yet downloaded
  EXPECT_TRUE(log_.containsError("[XLoader] Can't find mods/dlc/extra.prefab in Location(Undownload)"));
  EXPECT_FALSE(XLoader::Load("editor/notes.txt"));  // DoNotPack: in no bundle
  EXPECT_TRUE(log_.containsError("[XLoader.Load] can not find bundle pack: [] for res [editor/notes.txt]"));
}

TEST_F(PackedContent, BundleScenesSpritePacksAndTheSceneSwitchRelease) {
  std::optional<bool> town;
  XLoader::LoadSceneAsync("Town", [&](bool ok) { town = ok; });
  ASSERT_TRUE(stepUntil(world_, [&] { return town.has_value(); }));
  EXPECT_TRUE(*town);
  ASSERT_TRUE(engine::GameObject::Find("Map/Spawn"));
  EXPECT_TRUE(info("scene_town")->isDone);

  std::shared_ptr<engine::Sprite> ok;
  XLoader::LoadSpriteAsync("imagev1/ui/btn_ok.png", [&](auto sprite) { ok = std::move(sprite); });
  ASSERT_TRUE(stepUntil(world_, [&] { return ok != nullptr; }));
  EXPECT_EQ(ok->rect(), (engine::Sprite::Rect{0, 0, 32, 32}));

  std::optional<bool> arena;
  XLoader::LoadSceneAsync("arena", [&](bool loaded) { arena = loaded; });
  // Checked before any world step: the release happens inside the LoadSceneAsync call, and the
  // cache type decides which bundles stay open.
  EXPECT_FALSE(info("scene_town")->isDone);   // InScene: released by the switch
  EXPECT_TRUE(info("spriteatlas")->isDone);   // AllTime
  ASSERT_TRUE(stepUntil(world_, [&] { return arena.has_value(); }));
  EXPECT_TRUE(*arena);
  EXPECT_TRUE(engine::SceneManager::GetActiveScene()->findRoot("Floor"));
}

}  // namespace
}  // namespace shell
