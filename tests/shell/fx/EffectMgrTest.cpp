/*
 * Tests the effect manager, which loads an effect's configuration by path, creates instances of
 * its prefab and hands each to a callback under a new id. An instance that ends or is destroyed by
 * id goes back, inactive, to its path's queue and is reused by the next request. The tests mostly
 * go through generate(), which steps the world until the callback has run, and then look at the
 * effect, the container and the manager's maps. They cover shared loads, caps per path, the ways
 * an effect ends, eviction, failed configurations and the two ways of clearing.
 */
#include "shell/fx/EffectMgr.h"

#include <gtest/gtest.h>

#include "FxTestContent.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "shell/fx/Effect.h"
#include "support/LogCapture.h"

namespace shell {
namespace {

using Effects = std::vector<Effect*>;

class EffectMgrTest : public fxtest::FxTest {
 protected:
  // Generates at the root and steps until the callback ran; the effect or none.
  Effect* generate(const std::string& path, float time = Effect::LOOP_TIME, float simulate = 0) {
    // The callback may run inside Generate, when the path is loaded, or in a later frame. An
    // explicit flag is needed because a null effect is also a valid answer.
    bool done = false;
    Effect* out = nullptr;
    EffectMgr::Generate(nullptr, glm::vec3(1, 2, 0), glm::quat(1, 0, 0, 0), path, time, simulate, [&](Effect* e) {
      out = e;
      done = true;
    });
    EXPECT_TRUE(world_.stepUntil([&] { return done; })) << path;
    return out;
  }
  loadertest::Entries extraEntries() override {
    loadertest::Entries e;
    // Sixteen paths that share one prefab, one more than the 15 entries a low-memory device keeps,
    // for the eviction test.
    for (int i = 0; i < 16; ++i) e.emplace_back("fx/e" + std::to_string(i) + ".effect", fxtest::effect("fx/loop.prefab"));
    return e;
  }
};

TEST_F(EffectMgrTest, TwoGeneratesOfAnUnloadedPathShareOneLoadAndGetTwoInstances) {
  Effects got;
  for (int i = 0; i < 2; ++i)
    EffectMgr::Generate(nullptr, "fx/loop.effect", -1, 0, [&](Effect* e) { got.push_back(e); });
  // The second request joins the load started by the first: one cache entry, and both callbacks
  // still to come.
  EXPECT_TRUE(got.empty()) << "the configuration loads first";
  ASSERT_EQ(EffectMgr::Instance()._cacheList.size(), 1u);
  ASSERT_TRUE(world_.stepUntil([&] { return got.size() == 2; }));
  ASSERT_TRUE(got[0] && got[1]);
  EXPECT_NE(got[0], got[1]);
  EXPECT_EQ(got[0]->gid, 1);
  EXPECT_EQ(got[1]->gid, 2);
  EXPECT_EQ(got[0]->transform()->localScale(), glm::vec3(3.0f)) << "the template's scale times the config's";
  EXPECT_EQ(got[0]->gameObject()->name(), "loop");
  EXPECT_EQ(EffectMgr::GetEffect(2), got[1]);
  EXPECT_EQ(EffectMgr::Instance()._cacheList.size(), 1u);
}

TEST_F(EffectMgrTest, ThePerPathCapRefusesNewInstancesAndAnIdleOneIsReused) {
  EffectMgr::Instance().SetMaxEffectCount("fx/loop.effect", 2);
  Effect* first = generate("fx/loop.effect");
  Effect* second = generate("fx/loop.effect");
  ASSERT_TRUE(first && second);
  // The cap of 2 counts live instances of this path, and the refused request uses up no id: the
  // next effect gets 3.
  EXPECT_EQ(generate("fx/loop.effect"), nullptr);
  int firstId = first->gid;
  EffectMgr::Destroy(firstId);
  // Recycling clears the id, deactivates the object and moves it under the container, so its old
  // id finds nothing.
  EXPECT_EQ(first->gid, 0);
  EXPECT_FALSE(first->gameObject()->activeSelf());
  EXPECT_EQ(first->transform()->parent(), effects_->transform());
  EXPECT_EQ(EffectMgr::GetEffect(firstId), nullptr);
  Effect* again = generate("fx/loop.effect");
  EXPECT_EQ(again, first) << "reused, not instantiated";
  EXPECT_EQ(again->gid, 3);
  EXPECT_TRUE(again->gameObject()->activeSelf());
  EXPECT_EQ(again->transform()->position(), glm::vec3(1, 2, 0));
  EffectMgr::Destroy(12345);  // never given
  // The object that had this id is live again as number 3. Destroying by the old id must not touch
  // it.
  EffectMgr::Destroy(firstId);  // already recycled
  EXPECT_EQ(EffectMgr::GetEffect(3), again);
}

TEST_F(EffectMgrTest, AOneShotEffectThatNeverStopsIsRecycledAfterThirtySeconds) {
  Effect* e = generate("fx/loop.effect", 0);
  ASSERT_TRUE(e);
  // A step here is a tenth of a second: 290 steps are 29 s, and 15 more pass the limit of 30 s at
  // 30.5 s.
  world_.step(290);
  EXPECT_GT(e->gid, 0) << "still live at 29 s";
  world_.step(15);
  EXPECT_EQ(e->gid, 0);
  EXPECT_FALSE(e->gameObject()->activeSelf());
}

TEST_F(EffectMgrTest, AOneShotEffectEndsWithItsParticlesAndATimedOneAfterItsSound) {
  Effect* shot = generate("fx/burst.effect", 0);
  ASSERT_TRUE(shot);
  EXPECT_TRUE(world_.runUntil([&] { return shot->gid == 0; }, 20)) << "particles live 0.3 s, the click 0.25 s";

  double start = engine::Time::time();
  // The time given is 2 s but the sound lasts 4 s, and the effect is kept until the longer of the
  // two is over.
  Effect* timed = generate("fx/tone.effect", 2, 1);
  ASSERT_TRUE(timed);
  ASSERT_TRUE(world_.runUntil([&] { return timed->gid == 0; }, 100));
  double ended = engine::Time::time() - start;
  EXPECT_GT(ended, 3.9) << "the 4 s tone is waited for";
  EXPECT_LT(ended, 4.5);
  // Frame numbers are seconds times 48000. The window from 1 s to 3.5 s is 120000 frames long and
  // lies within the tone.
  EXPECT_GT(mix_->peak(static_cast<size_t>((start + 1) * 48000), static_cast<size_t>((start + 3.5) * 48000)), 0.4f);
}

TEST_F(EffectMgrTest, AfterClearAllEffectEachQueuedInstanceIsReportedOnceThenNewOnesAreMade) {
  testsupport::LogCapture log;
  Effect* a = generate("fx/loop.effect");
  Effect* b = generate("fx/loop.effect");
  EffectMgr::Destroy(a->gid);
  EffectMgr::Destroy(b->gid);
  // Destroys the idle objects but leaves their places in the path's queue. Each of the next two
  // requests takes one dead place, reports it and yields none; with the queue empty, the third
  // creates a new instance.
  EffectMgr::Instance().ClearAllEffect();
  EXPECT_EQ(effects_->transform()->childCount(), 0);
  const std::string message = "THERE SOME BIG PROBLEM IN CACHE : fx/loop.effect  has been destroyed but IN QUEUE!!!!";
  EXPECT_EQ(generate("fx/loop.effect"), nullptr);
  EXPECT_EQ(generate("fx/loop.effect"), nullptr);
  EXPECT_EQ(log.count(message), 2);
  Effect* fresh = generate("fx/loop.effect");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(log.count(message), 2);
}

TEST_F(EffectMgrTest, BadConfigurationsYieldNoneWithTheirMessages) {
  testsupport::LogCapture log;
  EXPECT_EQ(generate("fx/hollow.effect"), nullptr);
  EXPECT_EQ(generate("fx/hollow.effect"), nullptr);
  // This configuration loads but names no usable prefab. Its entry is kept, so each request
  // reports the same error again.
  EXPECT_EQ(log.count("EffectConfig fx/hollow.effect effect prefab missing!"), 2) << "the entry stays";

  // A failed load leaves an entry without configuration: the next request reports and removes it, the
  // one after loads again.
  for (const char* path : {"fx/notaneffect.txt", "fx/absent.effect"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(generate(path), nullptr);
    EXPECT_EQ(generate(path), nullptr);
    EXPECT_TRUE(log.containsError(std::string("The cache path : ") + path + "  prefab is missing!!!!!!"));
    size_t entries = EffectMgr::Instance()._cacheList.size();
    EXPECT_EQ(generate(path), nullptr);
    // The second request removed the failed entry, so the count was taken without it; the third
    // starts a new load and adds one.
    EXPECT_EQ(EffectMgr::Instance()._cacheList.size(), entries + 1) << "loaded afresh";
  }
}

TEST_F(EffectMgrTest, TheSixteenthPathOnALowMemoryDeviceEvictsTheLeastRecentlyUsed) {
  engine::Application::setSystemMemorySize(1024);
  // The cap of 15 belongs to a manager created under the low memory size, so the size is set
  // first. The new instance has no container and has to be given one again.
  EffectMgr::reset();
  EffectMgr::Instance().objectContainer = engine::refOf(effects_);
  ASSERT_EQ(EffectMgr::Instance()._maxEffectCacheCount, 15);
  // The path to be evicted gets one idle and one live instance, because eviction treats the two
  // differently.
  Effect* pooled = generate("fx/e0.effect");
  Effect* live = generate("fx/e0.effect");
  EffectMgr::Destroy(pooled->gid);
  auto pooledObject = engine::refOf(pooled->gameObject());
  // Paths e1 to e14 bring the cache to exactly 15 entries. e0 is not requested again and so
  // becomes the least recently used.
  for (int i = 1; i < 15; ++i) {
    world_.step(20);  // two seconds apart, so the ages tell them apart
    EffectMgr::Destroy(generate("fx/e" + std::to_string(i) + ".effect")->gid);
  }
  EXPECT_EQ(EffectMgr::Instance()._cacheList.size(), 15u);
  world_.step(20);
  ASSERT_TRUE(generate("fx/e15.effect"));
  EXPECT_EQ(EffectMgr::Instance()._cacheList.size(), 15u);
  for (auto& entry : EffectMgr::Instance()._cacheList) EXPECT_NE(entry->effectPath, "fx/e0.effect");
  EXPECT_FALSE(pooledObject) << "the evicted entry's queue is destroyed";
  auto liveObject = engine::refOf(live->gameObject());
  // The entry that would have taken it back is gone, so the effect has no queue to return to.
  live->Destroy();
  world_.step();
  EXPECT_FALSE(liveObject) << "a live effect of an evicted path is destroyed, not pooled";
}

TEST_F(EffectMgrTest, PreloadingLoadsConfigurationsAndReportsTrue) {
  std::vector<bool> reports;
  EffectMgr::Instance().PreloadEffectPrefabs({"fx/loop.effect", "fx/burst.effect"}, [&](bool ok) { reports.push_back(ok); });
  ASSERT_TRUE(world_.stepUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(reports, std::vector<bool>{true});
  bool inline_ = false;
  // No step follows: the configuration is loaded, so the callback has run by the time Generate
  // returns.
  EffectMgr::Generate(nullptr, "fx/loop.effect", -1, 0, [&](Effect* e) { inline_ = e != nullptr; });
  EXPECT_TRUE(inline_) << "a loaded path generates within the call";

  // Paths that are all loading already: an empty multiple load, reported as soon as it ends.
  EffectMgr::Instance().PreloadEffectPrefabs({"fx/burst.prefab"}, nullptr);
  EffectMgr::Instance().PreloadEffectPrefabs({"fx/burst.prefab"}, [&](bool ok) { reports.push_back(ok); });
  EXPECT_TRUE(world_.stepUntil([&] { return reports.size() == 2; }));
}

TEST_F(EffectMgrTest, ClearCacheForgetsEntriesEffectsAndCountsButKeepsCapsAndIds) {
  EffectMgr& mgr = EffectMgr::Instance();
  mgr.SetMaxEffectCount("fx/loop.effect", 1);
  Effect* e = generate("fx/loop.effect");
  // The effect was generated at the root. ClearCache empties the container, so the effect is moved
  // there to be swept up with it.
  e->transform()->SetParent(effects_->transform());
  mgr.ClearCache();
  EXPECT_TRUE(mgr._cacheList.empty());
  EXPECT_TRUE(mgr._map.empty());
  EXPECT_TRUE(mgr._currentEffectCountDic.empty());
  EXPECT_EQ(mgr._maxEffectCountDic.at("fx/loop.effect"), 1);
  EXPECT_EQ(effects_->transform()->childCount(), 0);
  // With the cap of 1 still in force, this succeeds only because the count was forgotten. The id
  // goes on to 2, so the id of the cleared effect is not given out twice.
  Effect* next = generate("fx/loop.effect");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->gid, 2);
}

}  // namespace
}  // namespace shell
