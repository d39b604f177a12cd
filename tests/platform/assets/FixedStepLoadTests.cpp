// With a fixed time step, background reads complete on the frame after the request, however long they take.
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "platform/assets/AssetBundle.h"
#include "platform/assets/AssetBundleCreateRequest.h"
#include "platform/assets/AssetBundleRequest.h"
#include "platform/assets/Texture2D.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/LocalWork.h"
#include "platform/engine/Time.h"
#include "platform/engine/testing/World.h"
#include "support/LogCapture.h"

namespace {

using engine::AssetBundle;
using engine::Time;

TEST(FixedStepLoad, BundleOpensAndAssetLoadsCompleteOnTheNextFrameEveryTime) {
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  engine::testing::World world;
  // Large enough that decoding it takes far longer than a frame step without sleeping.
  auto file = assettest::writeBundle(dir, "big", {{"assets/bundledres/big.png", assettest::makePng(2048, 2048)}});

  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    const int64_t requested = Time::frameCount();
    auto open = AssetBundle::LoadFromFileAsync(file.path, file.offset);
    world.step();
    ASSERT_TRUE(open->isDone());
    ASSERT_TRUE(open->assetBundle()) << open->error();
    EXPECT_EQ(Time::frameCount(), requested + 1);

    auto load = open->assetBundle()->LoadAssetAsync("assets/bundledres/big.png", "Texture2D");
    EXPECT_FALSE(load->isDone());
    world.step();
    ASSERT_TRUE(load->isDone());
    auto texture = load->assetAs<engine::Texture2D>();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 2048);
    EXPECT_EQ(engine::LocalWork::pending(), 0u);
    open->assetBundle()->Unload(true);
  }
}

// The bundle opens on the frame after its request (its large entry makes the open outlast a frame step),
// and the scene is built on the frame after that.
TEST(FixedStepLoad, BundleSceneLoadsCompleteOnTheSameFramesEveryTime) {
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  engine::testing::World world;
  auto file = assettest::writeBundle(dir, "hall", {{"assets/bundledres/hall/hall.scene",
                                                    R"({"type":"Scene","name":"Hall","roots":[{"name":"Wall"}]})"},
                                                   {"assets/bundledres/hall/big.png", assettest::makePng(2048, 2048)}});

  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    const int64_t requested = Time::frameCount();
    auto open = AssetBundle::LoadFromFileAsync(file.path, file.offset);
    world.step();
    ASSERT_TRUE(open->assetBundle()) << open->error();
    auto load = engine::SceneManager::LoadSceneAsync("Hall");
    ASSERT_TRUE(load);
    EXPECT_FALSE(load->isDone());
    world.step();
    ASSERT_TRUE(load->isDone());
    EXPECT_EQ(Time::frameCount(), requested + 2);
    ASSERT_EQ(engine::SceneManager::GetActiveScene()->name(), "Hall");
    EXPECT_TRUE(engine::SceneManager::GetActiveScene()->findRoot("Wall"));
    EXPECT_EQ(engine::LocalWork::pending(), 0u);
    open->assetBundle()->Unload(true);
  }
  EXPECT_FALSE(log.containsError(""));
}

}  // namespace
