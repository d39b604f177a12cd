/*
 * Checks how loading and unloading change the set of loaded scenes, the active scene and the
 * objects in them. The fixture registers three scene builders that differ only in name, and each
 * adds a Recorder that writes to the shared journal. Tests load scenes by name, then compare the
 * journal, the scene count and object lookups. For asynchronous work they first check that nothing
 * has changed yet, then advance the world with step() and look again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/testing/World.h"
#include "support/LogCapture.h"

using engine::GameObject;
using engine::LoadSceneMode;
using engine::Scene;
using engine::SceneManager;

namespace {

struct SceneTest : ::testing::Test {
  std::vector<std::string> journal;  // outlives the world, whose teardown still runs hooks
  engine::testing::World world;

  SceneTest() {
    for (const char* name : {"Loader", "ReLoader", "Level"}) {
      // The builder runs when its scene is loaded, after this loop has ended. `name` is captured
      // as a pointer, which stays valid because it points to a string literal.
      SceneManager::registerBuiltInScene(name, [this, name](Scene& scene) {
        GameObject* root = scene.createGameObject(std::string(name) + "Root");
        root->AddComponent<enginetest::Recorder>(&journal, name);
        GameObject* ui = scene.createGameObject("UI");
        // The scene is passed explicitly because Create without one uses the active scene, and
        // during an additive load that is still the earlier scene.
        GameObject* canvas = GameObject::Create("Canvas", &scene);
        canvas->transform()->SetParent(ui->transform());
      });
    }
  }
};

TEST_F(SceneTest, SingleLoadReplacesScenesAdditiveAddsOne) {
  Scene* loader = SceneManager::LoadScene("Loader");
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene(), loader);
  EXPECT_EQ(SceneManager::sceneCount(), 1);  // "Untitled" went
  EXPECT_THAT(journal, ::testing::ElementsAre("Loader.Awake", "Loader.OnEnable"));  // awake on return
  // Three objects were built, but Canvas moved under UI, so only LoaderRoot and UI count as roots.
  EXPECT_EQ(loader->rootCount(), 2);
  EXPECT_NE(GameObject::Find("UI/Canvas"), nullptr);

  Scene* level = SceneManager::LoadScene("Level", LoadSceneMode::Additive);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_EQ(SceneManager::GetActiveScene(), loader);
  EXPECT_NE(GameObject::Find("LevelRoot"), nullptr);

  journal.clear();
  // The next load destroys both scenes and leaves `loader` and `level` dangling; only these
  // references can still tell whether their target exists.
  auto loaderRef = engine::refOf(loader);
  auto levelRef = engine::refOf(level);
  Scene* reloader = SceneManager::LoadScene("ReLoader");
  EXPECT_FALSE(loaderRef);
  EXPECT_FALSE(levelRef);
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(SceneManager::GetActiveScene(), reloader);
  EXPECT_EQ(GameObject::Find("LoaderRoot"), nullptr);
  // Old scenes are torn down completely, in load order, before anything in the new scene awakes.
  EXPECT_THAT(journal, ::testing::ElementsAre("Loader.OnDisable", "Loader.OnDestroy", "Level.OnDisable",
                                              "Level.OnDestroy", "ReLoader.Awake", "ReLoader.OnEnable"));
}

TEST_F(SceneTest, NewObjectsGoIntoTheActiveScene) {
  SceneManager::LoadScene("Loader");
  Scene* level = SceneManager::LoadScene("Level", LoadSceneMode::Additive);
  EXPECT_TRUE(SceneManager::SetActiveScene(level));
  EXPECT_EQ(GameObject::Create("Fresh")->scene(), level);
  // The scene that holds kept objects is refused as the active one, so new objects cannot land
  // there by default.
  EXPECT_FALSE(SceneManager::SetActiveScene(SceneManager::dontDestroyOnLoadScene()));
}

TEST_F(SceneTest, AsyncLoadCompletesOnALaterFrame) {
  std::vector<std::string> loadedEvents;
  SceneManager::addSceneLoadedListener(
      [&](Scene& scene, LoadSceneMode mode) { loadedEvents.push_back(scene.name() + (mode == LoadSceneMode::Single ? "/single" : "/additive")); });
  SceneManager::LoadScene("Loader");
  auto op = SceneManager::LoadSceneAsync("Level", LoadSceneMode::Additive);
  ASSERT_NE(op, nullptr);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(GameObject::Find("LevelRoot"), nullptr);
  bool completedInFrame = false;
  int64_t completedAt = -1;
  op->onCompleted([&] {
    completedInFrame = true;
    completedAt = engine::Time::frameCount();
  });

  world.step();
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(completedInFrame);
  // Frames count from 0, so the first step is frame 1, and the callback ran inside that frame.
  EXPECT_EQ(completedAt, 1);
  EXPECT_NE(GameObject::Find("LevelRoot"), nullptr);
  EXPECT_THAT(loadedEvents, ::testing::ElementsAre("Loader/single", "Level/additive"));
  // Awake, OnEnable and Start ran in that frame, Start before the first Update.
  EXPECT_THAT(journal, ::testing::IsSupersetOf({"Level.Awake", "Level.Start", "Level.Update"}));
}

TEST_F(SceneTest, AsyncUnloadDestroysTheSceneNextFrameButNeverTheLastOne) {
  testsupport::LogCapture log;
  SceneManager::LoadScene("ReLoader");
  SceneManager::LoadScene("Loader", LoadSceneMode::Additive);
  SceneManager::SetActiveScene(SceneManager::GetSceneByName("Loader"));
  std::vector<std::string> unloaded;
  SceneManager::addSceneUnloadedListener([&](const std::string& name) { unloaded.push_back(name); });

  auto op = SceneManager::UnloadSceneAsync("ReLoader");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(SceneManager::UnloadSceneAsync("ReLoader"), op);  // asked twice, one operation
  // sceneCount() is still 2 here, but ReLoader is already due to go, so Loader counts as the last
  // one.
  EXPECT_EQ(SceneManager::UnloadSceneAsync("Loader"), nullptr);  // that would leave none
  EXPECT_TRUE(log.containsError("last loaded scene"));
  EXPECT_EQ(SceneManager::sceneCount(), 2);

  world.step();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Loader");
  EXPECT_THAT(unloaded, ::testing::ElementsAre("ReLoader"));
  EXPECT_EQ(SceneManager::UnloadSceneAsync("ReLoader"), nullptr);
}

TEST_F(SceneTest, ObjectsKeptAcrossLoadsSurviveASingleLoad) {
  SceneManager::LoadScene("Loader");
  GameObject* keeper = GameObject::Create("-- COROUTINES --");
  GameObject* child = GameObject::Create("Child");
  child->transform()->SetParent(keeper->transform());
  GameObject::DontDestroyOnLoad(child);  // takes the whole tree from its root
  EXPECT_TRUE(keeper->keptAcrossLoads());

  SceneManager::LoadScene("Level");
  EXPECT_EQ(GameObject::Find("-- COROUTINES --/Child"), child);
  // Only Level is counted: the scene that now holds the kept tree is left out of sceneCount().
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(keeper->scene(), SceneManager::dontDestroyOnLoadScene());
}

TEST_F(SceneTest, UnknownScenesAndSceneSources) {
  testsupport::LogCapture log;
  EXPECT_EQ(SceneManager::LoadScene("Nowhere"), nullptr);
  EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
  // One error from the immediate load and one from the asynchronous load, which fails at once with
  // a null operation.
  EXPECT_EQ(log.count("scene Nowhere cannot be loaded"), 2u);

  // A source answers nullopt for a name it does not know, otherwise it returns the builder that
  // fills the scene.
  int id = SceneManager::addSceneSource([](const std::string& name) -> std::optional<SceneManager::SceneBuilder> {
    if (name != "Bundled") return std::nullopt;
    return [](Scene& scene) { scene.createGameObject("FromBundle"); };
  });
  EXPECT_TRUE(SceneManager::canLoad("Bundled"));
  auto op = SceneManager::LoadSceneAsync("Bundled");
  ASSERT_NE(op, nullptr);
  world.step();
  EXPECT_NE(GameObject::Find("FromBundle"), nullptr);
  SceneManager::removeSceneSource(id);
  EXPECT_FALSE(SceneManager::canLoad("Bundled"));
}

TEST_F(SceneTest, UnloadUnusedAssetsRunsTheUnloadersOnTheNextFrame) {
  int runs = 0;
  int id = engine::Resources::addUnusedAssetUnloader([&] { ++runs; });
  auto first = engine::Resources::UnloadUnusedAssets();
  auto second = engine::Resources::UnloadUnusedAssets();
  EXPECT_EQ(first, second);
  EXPECT_EQ(runs, 0);
  world.step();
  EXPECT_TRUE(first->isDone());
  EXPECT_EQ(runs, 1);
  // A request is used up by the frame that serves it, so another frame without a new request runs
  // nothing.
  world.step();
  EXPECT_EQ(runs, 1);
  // The unloader holds a reference to the local `runs`, so it must not stay registered once this
  // test returns.
  engine::Resources::removeUnusedAssetUnloader(id);  // unloaders outlive engine resets
}

}  // namespace
