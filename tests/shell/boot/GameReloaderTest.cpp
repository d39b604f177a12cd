/*
 * Restarts the running game inside one process and checks what survives. SetUp boots a fixture
 * package through the Loader scene; a test asks for a restart from C++ or Lua, then steps the
 * world until the reloader is no longer in progress. The old Lua environment, its tasks, tweens
 * and assets must be gone by then, and a new environment must be up. The boots preference rises
 * with each boot, which lets tests count restarts. Game and GameReloader keep static state, so
 * TearDown shuts the game down.
 */
#include "shell/boot/GameReloader.h"

#include <gtest/gtest.h>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Player.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/testing/World.h"
#include "platform/tween/Tweens.h"
#include "shell/assets/BundleRuntimeManager.h"
#include "shell/boot/BuiltInScenes.h"
#include "shell/boot/Game.h"
#include "shell/core/CoroutineHelper.h"
#include "shell/core/GamePrefs.h"
#include "shell/update/HttpDownloadHelper.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"

using shell::Game;
using shell::GameReloader;

namespace {

// Never returns, so it ends only by being stopped. It holds a reference to the counter, which must
// outlive the task.
engine::Task countFrames(int& counter) {
  for (;;) {
    ++counter;
    co_await engine::NextFrame{};
  }
}

class GameReloaderTest : public ::testing::Test {
 protected:
  // The package path and the built-in scenes have to be in place before the Loader scene is
  // loaded, since that load starts the boot. The two steps give the boot time to create the Lua
  // environment.
  void SetUp() override {
    engine::Application::setStreamingAssetsPath(GS_BINARY_DIR "/fixtures/boot/package");
    shell::registerBuiltInScenes();
    engine::SceneManager::LoadScene("Loader");
    world.step(2);
    ASSERT_TRUE(Game::currentLuaEnv) << Game::bootError.value_or("");
  }
  void TearDown() override {
    Game::Cleanup();
    Game::shutdown();
    engine::Debug::setFilter(engine::LogType::Log);
  }
  // An assertion here returns from this helper and not from the calling test: a failing script
  // marks the test as failed, but its remaining lines still run.
  void lua(const std::string& code) {
    auto done = Game::currentLuaEnv->doString(code, "test");
    ASSERT_TRUE(done) << done.error();
  }
  bool restartFinished() { return world.stepUntil([] { return !GameReloader::inProgress(); }); }

  // Declared before the world and therefore destroyed after it, so messages logged while the world
  // goes down are still captured.
  testsupport::LogCapture log;
  engine::testing::World world;
};

TEST_F(GameReloaderTest, TwoRestartsInOneFrameRestartOnceAndBootAFreshEnvironment) {
  luavm::Env* before = Game::currentLuaEnv.get();
  lua("OLD = true CS.GameReloader.RestartGame() CS.GameReloader.RestartGame({'x'})");
  EXPECT_TRUE(GameReloader::inProgress());
  ASSERT_TRUE(restartFinished());
  EXPECT_EQ(engine::GameObject::Find(GameReloader::ObjectName), nullptr);
  // One boot from SetUp plus one restart makes 2; had both requests been carried out, it would be
  // 3.
  EXPECT_EQ(shell::GamePrefs::GetInt("boots", 0), 2);
  ASSERT_TRUE(Game::currentLuaEnv);
  EXPECT_NE(Game::currentLuaEnv.get(), before);
  lua("assert(OLD == nil and BOOT.helper == 42)");
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Loader");
  EXPECT_EQ(engine::SceneManager::GetSceneByName("ReLoader"), nullptr);
}

TEST_F(GameReloaderTest, ARestartAskedForByTheNewContentRunsOnceTheFirstHasFinished) {
  GameReloader::RestartGame();
  // Stops in the short window where the new content has booted but the first restart has not
  // finished.
  ASSERT_TRUE(world.stepUntil([] { return shell::GamePrefs::GetInt("boots", 0) == 2; }));
  ASSERT_TRUE(GameReloader::inProgress()) << "the first restart still waits to unload its interim scene";
  // Two requests inside that window must merge into one further restart, taking the count from 2
  // to 3.
  lua("CS.GameReloader.RestartGame() CS.GameReloader.RestartGame()");
  ASSERT_TRUE(restartFinished());
  EXPECT_EQ(shell::GamePrefs::GetInt("boots", 0), 3) << "one more restart, not two, not none";
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Loader");
  EXPECT_EQ(engine::SceneManager::GetSceneByName("ReLoader"), nullptr);
}

TEST_F(GameReloaderTest, SharedRunnerTasksNeverResumeAfterTheRestart) {
  int counter = 0;
  shell::CoroutineHelper::Run(countFrames(counter));
  lua("ticks = 0 x_coroutine.create(function() while true do Yield(nil) ticks = ticks + 1 end end)");
  GameReloader::RestartGame();
  world.step();
  // Taken one frame into the restart. The check below allows one more resume for the frame in
  // which the teardown happens; a surviving task would add at least five more.
  int atRestart = counter;
  ASSERT_TRUE(restartFinished());
  world.step(5);
  EXPECT_LE(counter, atRestart + 1);
  lua("assert(ticks == nil)");
}

engine::Task waitForever() {
  for (;;) co_await engine::NextFrame{};
}

// The teardown itself may start a tween after it has stopped the others: here a frame task that the
// teardown stops starts one as it ends. No tween of the old run moves after the restart; the tween
// library's frame hook stays, and the new run's tweens play.
TEST_F(GameReloaderTest, TweensOfTheOldRunStayStillAfterTheRestartAndTheLibraryKeepsItsHost) {
  auto* spinner = engine::GameObject::Create("spinner");
  // Keeps the object through the scene switches, so its transform can still be read after the
  // restart.
  engine::GameObject::DontDestroyOnLoad(spinner);
  engine::Transform* t = spinner->transform();
  int called = 0;
  tween::Tweens::LocalRotate(t, {0, 0, 90}, 1.0)->SetLoops(-1).OnComplete([&] { ++called; });
  // The task never finishes by itself, so this handler runs when the teardown stops it, which is
  // after the moment the other tweens were stopped.
  shell::CoroutineHelper::Run(waitForever()).onDone([&] {
    tween::Tweens::Scale(t, 3.0f, 0.5)->OnComplete([&] { ++called; }).OnKill([&] { ++called; });
  });
  world.step(2);

  GameReloader::RestartGame();
  ASSERT_TRUE(restartFinished());
  EXPECT_EQ(tween::Tweens::activeCount(), 0);
  EXPECT_TRUE(tween::Tweens::hostInstalled());
  // Taken after the restart because the tween had already turned the object by then; what counts
  // is that it turns no further.
  const glm::quat rotation = t->localRotation();
  world.step(60);
  EXPECT_EQ(t->localScale(), glm::vec3(1.0f)) << "the tween started during the teardown never ran";
  EXPECT_EQ(t->localRotation(), rotation);
  EXPECT_EQ(called, 0);

  tween::Tweens::Scale(t, 2.0f, 0.25);
  world.step(20);
  EXPECT_FLOAT_EQ(t->localScale().x, 2.0f);
}

TEST_F(GameReloaderTest, ARestartWaitsForBundleOpensInFlight) {
  lua("loaded = nil CS.XLoader.LoadAsync('prefab/thing.prefab', 'GameObject', function(go) loaded = go end)");
  auto& bundles = shell::BundleRuntimeManager::Instance();
  // No world step lies between the request and this point, so the open cannot have completed yet.
  auto info = bundles.GetAssetBundleInfo("prefab_thing");
  ASSERT_TRUE(info);
  ASSERT_TRUE(info->isLoading) << "the open is in flight";
  // Counted, not compared by address: the new environment may be allocated where the old one was.
  auto environments = Game::luaEnvironmentsCreated;
  GameReloader::RestartGame();
  bool sawTeardownWhileLoading = false;
  world.stepUntil([&] {
    auto current = bundles.GetAssetBundleInfo("prefab_thing");
    // A changed environment count while the bundle is still loading means the teardown did not
    // wait. The record is looked up again on each step because the restart may replace the table.
    if (current && current->isLoading && Game::luaEnvironmentsCreated != environments) sawTeardownWhileLoading = true;
    return !GameReloader::inProgress();
  });
  EXPECT_FALSE(sawTeardownWhileLoading);
  EXPECT_FALSE(GameReloader::inProgress());
  // Rules out an empty success, in which no teardown was seen because no restart took place.
  EXPECT_NE(Game::luaEnvironmentsCreated, environments);
}

TEST_F(GameReloaderTest, AFailingRestartIsNotLeftInProgress) {
  GameReloader::RestartGame();
  // Removing the reloader's object mid-way stops its task: the restart must not stay marked.
  world.step();
  engine::Object::DestroyImmediate(GameReloader::goReloader.get());
  world.step();
  EXPECT_FALSE(GameReloader::inProgress());
  // A mark left behind would make this request wait for a restart that no longer runs.
  GameReloader::RestartGame();
  EXPECT_TRUE(restartFinished());
}

TEST_F(GameReloaderTest, QuittingStopsAResumableDownload) {
  testsupport::LoopbackServer server;
  // The body is 1 << 20 = 1,048,576 bytes and is sent slowly, so the quit arrives in the middle of
  // the transfer.
  server.route("/big.bin", testsupport::Route::trickle(std::string(1 << 20, 'x'), 1024, 0.05));
  std::vector<double> progress;
  auto task = shell::HttpDownloadHelper::Download(server.url("/big.bin"), world.persistentPath() + "/dl",
                                                  [&](double p) { progress.push_back(p); });
  ASSERT_TRUE(world.stepUntil([&] { return !progress.empty(); }));
  engine::Player::sendApplicationQuit();
  world.step();
  EXPECT_TRUE(task.isDone());
  size_t seen = progress.size();
  world.step(20);
  EXPECT_EQ(progress.size(), seen) << "nothing arrives after the quit";
}

TEST_F(GameReloaderTest, AnEnvironmentDisposedByARestartNoLongerKeepsItsAssets) {
  world.step(2);
  lua("kept = CS.XLoader.Load('prefab/thing.prefab')");
  // There are two levels to check: whether the global could be read, and whether the object it
  // refers to is still alive.
  auto kept = Game::currentLuaEnv->getGlobal<engine::Ref<engine::GameObject>>("kept");
  ASSERT_TRUE(kept && *kept);
  lua("CS.XLoader.UnloadUnusedAssets()");
  world.step(2);
  ASSERT_TRUE(*kept);  // the live environment keeps it
  lua("CS.GameReloader.RestartGame()");
  ASSERT_TRUE(restartFinished());
  // The same unload that spared the asset before must destroy it now, since the Lua global that
  // kept it went away with its environment.
  engine::Resources::UnloadUnusedAssets();
  world.step(2);
  EXPECT_FALSE(*kept);
}

}  // namespace
