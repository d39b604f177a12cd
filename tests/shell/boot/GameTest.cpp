/*
 * Tests the game's boot from the "Loader" scene and what Game::Cleanup takes back. Most tests go
 * through the fixture: SetUp prepares the package path, the version and the scenes, boot() loads
 * the scene and steps until the Lua environment exists, and lua() runs chunks whose own asserts do
 * part of the checking. Actions then take effect as the world steps, and results are read from the
 * log, from engine state or from Lua again. The boot's state is static and outlives a test, so
 * every run has to be shut down before the next; the two GameBoot tests do that without the
 * fixture.
 */
#include "shell/boot/Game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/assets/Sprite.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/engine/testing/World.h"
#include "platform/tween/Tweens.h"
#include "shell/assets/XLoader.h"
#include "shell/boot/BuiltInScenes.h"
#include "platform/audio/AudioSource.h"
#include "shell/core/MyAppInfo.h"
#include "shell/fx/AudioMgr.h"
#include "shell/fx/EffectMgr.h"
#include "shell/fx/EntityAnimationKeySound.h"
#include "shell/kit/CustomProfileLoader.h"
#include "shell/kit/PhoneKit.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using shell::Game;

namespace {

// Boots the "Loader" scene on the packed boot fixture.
class GameTest : public ::testing::Test {
 protected:
  // These values have to be set before "Loader" is loaded, because the boot reads them: version
  // 1.2.3, for one, reaches Lua as the number 1002003.
  void SetUp() override {
    engine::Application::setStreamingAssetsPath(GS_BINARY_DIR "/fixtures/boot/package");
    engine::Application::setVersion("1.2.3");
    shell::registerBuiltInScenes();
  }
  // Runs while the world and the log still exist, since gtest destroys the fixture's members only
  // after it. The boot raises the log filter to Error and the filter is static, so it goes back to
  // Log here; the next boot's first lines are plain messages that tests look for.
  void TearDown() override {
    Game::Cleanup();
    Game::shutdown();
    Game::bootError.reset();
    engine::Debug::setFilter(engine::LogType::Log);
  }
  // Two frames are the least that works: the first runs the start steps, the second loads the
  // checklist and creates the Lua environment. A boot error, if there is one, becomes the failure
  // text.
  void boot() {
    engine::SceneManager::LoadScene("Loader");
    world.step(2);
    ASSERT_TRUE(Game::currentLuaEnv) << Game::bootError.value_or("");
  }
  // Runs Lua in the booted environment; the test fails with Lua's message when the chunk fails.
  void lua(const std::string& code) {
    auto done = Game::currentLuaEnv->doString(code, "test");
    ASSERT_TRUE(done) << done.error();
  }

  // Declared before the world, so it is built first and destroyed last, and covers the world's
  // whole life.
  testsupport::LogCapture log;
  engine::testing::World world;
};

// Pins which frame does what. After one step the settings, the camera and the two containers are
// in place, but there is neither a checklist nor a Lua environment; both appear in the second
// step.
TEST_F(GameTest, BootRunsItsFirstStepsInTheStartFrameAndLuaInTheNext) {
  engine::SceneManager::LoadScene("Loader");
  world.step();
  EXPECT_TRUE(log.contains("Load gamePrefs path:"));
  EXPECT_TRUE(log.contains("DeviceUDID:"));
  // Said before the filter rises: a build without the setting sends reports nobody can tell apart.
  EXPECT_EQ(log.contains("[Game] the crash-report app id is empty"), shell::MyAppInfo::crashReportAppId().empty());
  EXPECT_EQ(engine::Debug::filter(), engine::LogType::Error);
  EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
  EXPECT_EQ(engine::QualitySettings::vSyncCount(), 0);
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  ASSERT_NE(engine::Camera::main(), nullptr);
  EXPECT_EQ(engine::Camera::main()->backgroundColor(), (engine::Color{0, 0, 0, 1}));
  auto* game = engine::GameObject::Find("Game");
  ASSERT_NE(game, nullptr);
  ASSERT_NE(game->transform()->Find("Effects"), nullptr);
  ASSERT_NE(game->transform()->Find("Sounds"), nullptr);
  EXPECT_FALSE(Game::currentLuaEnv);
  EXPECT_FALSE(shell::XLoader::CurrentCheckList);

  world.step();
  EXPECT_TRUE(shell::XLoader::CurrentCheckList);
  ASSERT_TRUE(Game::currentLuaEnv) << Game::bootError.value_or("");
  EXPECT_FALSE(Game::bootError);
}

TEST_F(GameTest, TheEntryModuleSeesTheGlobalsAndRequiresThroughTheChecklist) {
  boot();
  // The parts of 1.2.3 show up as three-digit groups: 1, 002, 003.
  lua("assert(BOOT.appVersionCode == 1002003, tostring(BOOT.appVersionCode))");
  // ipairs stops at the first nil, so the length is checked apart from the values; the index
  // passed to assert names the switch that is off.
  lua("assert(#BOOT.switches == 11) for i, on in ipairs(BOOT.switches) do assert(on, i) end");
  lua("assert(BOOT.hasYield and BOOT.helper == 42)");
  lua("assert(CS.MyAppInfo.appVersionCode == 1002003)");
}

TEST_F(GameTest, YieldWaitsOnHostWaitsAndRefusesTheMainThread) {
  boot();
  // A chunk run by doString is on Lua's main thread, where there is no coroutine to suspend. The
  // refusal comes back as the result's error, so this calls doString directly instead of lua(),
  // which would fail the test.
  auto outside = Game::currentLuaEnv->doString("Yield()", "test");
  ASSERT_FALSE(outside);
  EXPECT_NE(outside.error().find("Can not yield in main thread"), std::string::npos);

  // Each entry of steps marks one resumption: 1 is the frame of the start, 2 the frame after
  // Yield(nil), 3 the time after the half-second wait, and 4 the status of the inner coroutine
  // once the outer one has waited for it.
  lua(R"(
    steps = {}
    x_coroutine.create(function()
      steps[#steps + 1] = CS.Time.frameCount
      Yield(nil)
      steps[#steps + 1] = CS.Time.frameCount
      Yield(CS.WaitForSeconds(0.5))
      steps[#steps + 1] = CS.Time.time
      local inner = x_coroutine.create(function() Yield(CS.WaitForSeconds(0.2)) end)
      Yield(inner)
      steps[#steps + 1] = coroutine.status(inner)
    end))");
  // One entry already, with no frame stepped: create runs the body at once up to its first Yield.
  lua("start = CS.Time.frameCount assert(#steps == 1)");
  world.step();
  lua("assert(#steps == 2 and steps[2] == start + 1, 'Yield(nil) resumes on the next frame')");
  // Polls with doString because the assert is expected to fail until the fourth entry exists;
  // lua() would count each of those as a test failure. The limit keeps a coroutine that never
  // resumes from hanging the test.
  world.runUntil([&] { return Game::currentLuaEnv->doString("assert(#steps >= 4)", "poll").ok(); }, 120);
  lua("assert(steps[4] == 'dead')");
  // The entry holds Time.time and not the length of the wait, so the upper bound also has to leave
  // room for the frames that passed before the wait began.
  lua("assert(steps[3] >= 0.5 and steps[3] < 0.6, tostring(steps[3]))");
}

TEST_F(GameTest, AnErrorInsideACoroutineIsLoggedWithItsTraceback) {
  boot();
  // The error is raised after the Yield, when the host resumes the coroutine from a frame. No
  // doString call is there to return it, so the log is where it has to show.
  lua("x_coroutine.create(function() Yield(nil) error('coroutine broke') end)");
  world.step(2);
  EXPECT_TRUE(log.containsError("coroutine broke"));
}

// A function is looked up on the first message that finds one and is then kept. "hello" finds the
// first definition, so "again" still goes to it although the global has been replaced by then.
// Cleanup drops the kept function, and the next message finds the replacement. A lookup that finds
// nothing is not remembered.
TEST_F(GameTest, NetworkMessagesReachTheFunctionFoundFirstUntilCleanup) {
  Game::OnNetworkMsg("before the boot", 1, false);  // no environment: dropped
  boot();
  Game::OnNetworkMsg("before Lua defines it", 2, false);  // dropped, looked up again next time
  lua("got = {} function OnNetworkMsg(msg, code, re) got[#got + 1] = msg .. code .. tostring(re) end");
  Game::OnNetworkMsg("hello", 3, true);
  lua("function OnNetworkMsg(msg) got[#got + 1] = 'replacement' end");
  Game::OnNetworkMsg("again", 4, false);
  lua("assert(#got == 2 and got[1] == 'hello3true' and got[2] == 'again4false', table.concat(got, ','))");

  Game::Cleanup();
  Game::OnNetworkMsg("after cleanup", 5, false);
  // The environment itself survives Cleanup, which is why Lua can still be asked.
  lua("assert(got[3] == 'replacement')");
}

// Needs no boot: Cleanup has to work without a Lua environment too. One tween is finite and has a
// completion callback, the other loops without end, so both kinds must be stopped.
TEST_F(GameTest, CleanupStopsEveryTweenWithoutCompletingIt) {
  auto* t = engine::GameObject::Create("spinner")->transform();
  int completed = 0;
  tween::Tweens::Scale(t, 2.0f, 1.0)->OnComplete([&] { ++completed; });
  tween::Tweens::LocalRotate(t, {0, 0, 90}, 1.0)->SetLoops(-1);
  world.step(3);
  // Taken partway through the tween. If Cleanup finished the tween, or left it running, the scale
  // would differ after the further frames below.
  const glm::vec3 scale = t->localScale();
  Game::Cleanup();
  EXPECT_EQ(tween::Tweens::activeCount(), 0);
  EXPECT_FALSE(tween::Tweens::hostInstalled());
  world.step(60);
  EXPECT_EQ(t->localScale(), scale);
  EXPECT_EQ(completed, 0);
}

TEST_F(GameTest, CleanupForgetsTheLocalisationFunctionsAndEmptiesTheSpriteGroups) {
  boot();
  lua(R"(
    CS.UILocalize.textLocalizeFunc = function(k) return 'T:' .. k end
    CS.UILocalize.spriteLocalizeFunc = function() end
    CS.UGUISpriteAnimation.InitGroup(2)
    assert(CS.UILocalize.GetText('title') == 'T:title')
  )");
  Game::Cleanup();
  // Without a localisation function GetText returns the key itself, 'title' instead of 'T:title'.
  // Group 0 was one of the two made by InitGroup(2), so adding to it raises an error only because
  // the groups are gone.
  lua(R"(
    assert(CS.UILocalize.GetText('title') == 'title' and CS.UILocalize.spriteLocalizeFunc == nil)
    assert(not pcall(CS.UGUISpriteAnimation.AddSpriteToGroup, 0, nil), 'no groups are left')
  )");
}

TEST_F(GameTest, CleanupForgetsProfilePicturesAndStopsTheirDownloads) {
  boot();
  lua(R"(CS.CustomProfileLoader.SetBaseUrl("http://127.0.0.1:9/{0}/{1}.jpg"))");
  shell::CustomProfileLoader::GetUserAvatar("1", "2");
  // Checked before any frame is stepped, so that Cleanup meets a download still under way. The
  // base URL names the local machine, so the test needs no network.
  ASSERT_TRUE(shell::CustomProfileLoader::isFetching("1"));
  Game::Cleanup();
  EXPECT_FALSE(shell::CustomProfileLoader::isFetching("1"));
  EXPECT_EQ(engine::GameObject::Find("Game")->GetComponent<shell::CustomProfileLoader>()->taskCount(), 0u);
}

TEST_F(GameTest, ErrorsRaisedByLuaHandlersAreContainedAndLogged) {
  boot();
  lua("function OnNetworkMsg() error('handler failed') end");
  // Returns normally although the handler raises: the error ends in the log and does not reach the
  // C++ caller.
  Game::OnNetworkMsg("x", 0, false);
  EXPECT_TRUE(log.containsError("handler failed"));

  // The back key is passed on only under Android, so without this line the failing handler would
  // not run.
  engine::Application::setPlatform(engine::RuntimePlatform::Android);
  lua("CS.PhoneKit.RegistAndroidBackKey(function() error('back key failed') end)");
  engine::Input::injectKeyPress(engine::KeyCode::Escape);
  world.step();
  EXPECT_TRUE(log.containsError("back key failed"));
}

TEST_F(GameTest, TheBackKeyReachesLuaOnlyOnAndroid) {
  boot();
  lua("presses = 0 CS.PhoneKit.RegistAndroidBackKey(function() presses = presses + 1 end)");
  // The callback is registered for both halves and only the platform changes. Each half injects
  // its own key press and steps once, so a press is judged under the platform set just before it.
  engine::Application::setPlatform(engine::RuntimePlatform::LinuxEditor);
  engine::Input::injectKeyPress(engine::KeyCode::Escape);
  world.step();
  lua("assert(presses == 0)");
  engine::Application::setPlatform(engine::RuntimePlatform::Android);
  engine::Input::injectKeyPress(engine::KeyCode::Escape);
  world.step();
  lua("assert(presses == 1)");
  Game::Cleanup();  // forgets the callback
  engine::Input::injectKeyPress(engine::KeyCode::Escape);
  world.step();
  lua("assert(presses == 1)");
}

TEST_F(GameTest, ADestroyedObjectReadsAsNoneFromLua) {
  boot();
  // Destroy only marks the object. Within the same chunk it still reads as alive, and it is gone
  // after the next step, though the Lua variable keeps its value and is not nil.
  lua("go = CS.GameObject('doomed') CS.GameObject.Destroy(go) assert(not IsNull(go), 'deferred to the frame end')");
  world.step();
  lua("assert(IsNull(go))");
  // Using the dead reference is an ordinary Lua error, returned by doString.
  auto used = Game::currentLuaEnv->doString("go:SetActive(false)", "test");
  ASSERT_FALSE(used);
  EXPECT_NE(used.error().find("object was destroyed"), std::string::npos);
}

// The entry module keeps a sprite in BOOT.sprite; an unload collects Lua's garbage first, so only what Lua
// still refers to stays.
TEST_F(GameTest, AnAssetLuaRefersToOutlivesEveryUnloadOfUnusedAssetsUntilLuaLetsGo) {
  boot();
  world.step(2);  // the boot's own unload runs in the frame after the entry module
  lua("assert(not IsNull(BOOT.sprite), 'the boot unloaded what the entry module holds') sprite = BOOT.sprite");
  // This C++ reference does not keep the sprite alive: it reads as empty once the sprite is
  // unloaded, as the last check shows. What holds the sprite through the loop is Lua alone.
  auto sprite = Game::currentLuaEnv->getGlobal<engine::Ref<engine::Sprite>>("sprite");
  ASSERT_TRUE(sprite && *sprite);
  // Both calls lead to an unload of unused assets, and the sprite has to survive them one after
  // the other.
  for (const char* unload : {"CS.XLoader.UnloadUnusedAssets()", "CS.XLoader.Initialize(true)"}) {
    lua(unload);
    world.step(3);
    EXPECT_TRUE(*sprite) << unload;
    lua("assert(not IsNull(sprite) and sprite.name)");
  }

  // Both names refer to the same sprite, so leaving either one set would keep it loaded.
  lua("sprite = nil BOOT.sprite = nil");
  lua("CS.XLoader.UnloadUnusedAssets()");
  world.step(2);
  EXPECT_FALSE(*sprite);
}

TEST_F(GameTest, DestroyingAnAssetFromLuaStillDestroysIt) {
  boot();
  // A reference from Lua protects against unloading, not against an explicit Destroy: BOOT.sprite
  // still refers to the object and reads as null after the frame.
  lua("CS.Object.Destroy(BOOT.sprite)");
  world.step();
  lua("assert(IsNull(BOOT.sprite))");
}

TEST_F(GameTest, LuaRoutinesMayStopTheirOwnTaskAndRunRefusesWhatIsNotARoutine) {
  boot();
  // A number and a table without MoveNext are both refused with nil and a logged error; neither
  // raises a Lua error.
  lua("assert(CS.CoroutineHelper.Run(42) == nil and CS.CoroutineHelper.Run({}) == nil)");
  EXPECT_TRUE(log.containsError("[CoroutineHelper.Run] needs a routine"));
  for (const char* stop : {"CS.CoroutineHelper.StopCoroutine(handle)", "CS.CoroutineHelper.StopAll()",
                           "CS.CoroutineHelper.Destroy()"}) {
    // MoveNext returns true for as long as it is called, so only the stop can end the routine. It
    // stops on the second call because handle, a global, is assigned when Run returns; a first
    // call made inside Run would not see it yet. Of the four frames that follow, none may raise
    // steps above 2.
    lua(std::string("steps = 0 local r = {} function r.MoveNext() steps = steps + 1 if steps == 2 then ") + stop +
        " end return true end handle = CS.CoroutineHelper.Run(r)");
    world.step(4);
    lua("assert(steps == 2, steps) assert(handle.isDone)");
  }
}

TEST_F(GameTest, ListsOfAssetsKeepTheirLengthWhenAPathFails) {
  boot();
  // A failing path leaves nil in its own slot instead of moving later results up, so result i
  // always answers path i. The repeated path gives the same object.
  lua(R"(
    local r = CS.XLoader.LoadMulti({'prefab/thing.prefab', 'prefab/missing.prefab', 'prefab/thing.prefab'})
    assert(#r == 3, #r)
    assert(r[1] and r[2] == nil and r[3] == r[1] and r[1].name)
  )");
}

TEST_F(GameTest, ModulesComeOnlyThroughTheChecklist) {
  testsupport::TempDir folder;
  std::ofstream(folder / "stray.lua") << "return 'from the working folder'";
  const auto previous = std::filesystem::current_path();
  // Lua's usual search path includes the working folder, so stray.lua would be found from here if
  // the boot left that path in place.
  std::filesystem::current_path(folder.path());
  boot();
  lua("assert(package.path == '' and package.cpath == '')");
  lua("local ok, err = pcall(require, 'stray') assert(not ok, 'a file outside the checklist was loaded')");
  lua("assert(#package.searchers == 3, #package.searchers)");  // preload, the checklist, Lua's (empty) path
  lua("assert(require('game.helper').answer == 42)");
  // Goes back before the temporary folder is removed at the end of the scope, and so that later
  // tests do not run from it.
  std::filesystem::current_path(previous);
}

// Uses no fixture, so it sets its own version and does its own shutdown and reset. The middle part
// "two" is not a number: the boot stops, keeps the reason in bootError and creates no Lua
// environment.
TEST(GameBoot, EveryFailureOfTheBootIsABootFailure) {
  testsupport::LogCapture log;
  engine::testing::World world;
  engine::Application::setStreamingAssetsPath(GS_BINARY_DIR "/fixtures/boot/package");
  engine::Application::setVersion("1.two.3");
  shell::registerBuiltInScenes();
  engine::SceneManager::LoadScene("Loader");
  world.step(2);
  ASSERT_TRUE(Game::bootError);
  EXPECT_TRUE(log.containsError("[Game] boot failed: the application version '1.two.3' is not a version"));
  EXPECT_FALSE(Game::currentLuaEnv);
  Game::shutdown();
  Game::bootError.reset();
}

TEST_F(GameTest, TheStartRemovesSavesThatWereKilledHalfway) {
  const std::string data = engine::Application::persistentDataPath();
  std::filesystem::create_directories(data);
  // Only names of the form checklist or preferences, then ".tmp", a number, "_" and a number are
  // removed. "checklist.tmp" lacks the numbers, "preferences.tmpl" goes on differently, and
  // "notes.tmp1_2" has the right ending on a name that is not one of the saves.
  const std::vector<std::pair<std::string, bool>> files = {
      {"checklist.tmp4242_123456", false}, {"preferences.tmp17_9", false},  // left by killed saves
      {"checklist", true}, {"preferences.tmpl", true}, {"checklist.tmp", true}, {"notes.tmp1_2", true}};
  for (const auto& [name, kept] : files) std::ofstream(data + "/" + name) << "x";
  boot();
  for (const auto& [name, kept] : files) EXPECT_EQ(std::filesystem::exists(data + "/" + name), kept) << name;
  EXPECT_TRUE(log.contains("[Game] removed the unfinished save checklist.tmp4242_123456"));
}

// Sets neither a package path nor a version. Only the start of the log line is compared, so the
// wording of the reason may change.
TEST(GameBoot, AMissingChecklistFailsTheBootWithALogLine) {
  testsupport::LogCapture log;
  engine::testing::World world;
  shell::registerBuiltInScenes();
  engine::SceneManager::LoadScene("Loader");
  world.step(2);
  ASSERT_TRUE(Game::bootError);
  EXPECT_TRUE(log.containsError("[Game] boot failed"));
  Game::shutdown();
}

}  // namespace

namespace {

// Fills each place that Cleanup has to clear: a registered sound, the two static members of
// EntityAnimationKeySound, an effect cache entry and a child of the effects container.
TEST_F(GameTest, BootHandsTheContainersToTheManagersAndCleanupClearsSoundsAndEffects) {
  boot();
  auto* effects = shell::EffectMgr::Instance().objectContainer.get();
  auto* sounds = shell::AudioMgr::Instance().objectContainer.get();
  ASSERT_TRUE(effects && sounds);
  EXPECT_EQ(effects->name(), "Effects");
  EXPECT_EQ(sounds->name(), "Sounds");
  lua(R"(
    CS.AudioMgr.RegisterConfig(1, "click", "sound/click.audio", true, false)
    CS.EntityAnimationKeySound.sceneHided = true
  )");
  auto* player = engine::GameObject::Create("SoundPlayer");
  shell::EntityAnimationKeySound::audioSource = engine::refOf(player->AddComponent<audio::AudioSource>());
  // The entry is built by hand with only a path, so nothing has to be loaded to give the cache
  // something to lose.
  auto entry = std::make_shared<shell::EffectMgr::XEffectCache>();
  entry->effectPath = "fx/a.effect";
  shell::EffectMgr::Instance()._cacheList.push_back(entry);
  auto* idle = engine::GameObject::Create("Idle");
  idle->transform()->SetParent(effects->transform());
  // A reference taken while the object lives can be asked afterwards whether it is gone; the plain
  // pointer could not.
  auto idleRef = engine::refOf(idle);

  Game::Cleanup();
  EXPECT_TRUE(shell::AudioMgr::Instance()._defineMap.empty());
  EXPECT_TRUE(shell::AudioMgr::Instance()._idMap.empty());
  EXPECT_TRUE(shell::EffectMgr::Instance()._cacheList.empty());
  EXPECT_FALSE(idleRef) << "the container's children go with the cache";
  EXPECT_FALSE(shell::EntityAnimationKeySound::sceneHided);
  EXPECT_FALSE(shell::EntityAnimationKeySound::audioSource);
}

}  // namespace
