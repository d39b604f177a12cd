/*
 * Tests that timed events in an animation clip call methods on an object's components. The fixture
 * registers the component types and the two event methods, and load() packs the given clip JSON
 * into a bundle beside a prefab that refers to it, then instantiates that prefab. The world
 * advances in steps of 0.125 s, and the tests read what the Marker component recorded. Errors for
 * unknown methods and bad documents are read from a captured log.
 */
#include "platform/engine/Animation.h"

#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "platform/assets/AnimationDocuments.h"
#include "platform/assets/AssetBundle.h"
#include "platform/engine/AnimationClip.h"
#include "platform/engine/AnimationEventMethods.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/testing/World.h"
#include "support/LogCapture.h"

namespace {

using engine::AnimationEvent;

// Records the keys it is called at.
struct Marker : engine::Component {
  std::vector<int> marks;
  std::vector<std::string> names;  // names of the objects an event passed
};

class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::AnimationDocuments::registerAnimationComponent();
    engine::ComponentRegistry::registerType<Marker>("Marker");
    static bool once = [] {
      // The static initialiser runs its lambda only in the first SetUp of the process, so both
      // methods are added once although SetUp runs before each test.
      engine::AnimationEventMethods::add<Marker>("Mark", [](Marker& m, const AnimationEvent& e) {
        m.marks.push_back(e.intParameter);
        for (auto& o : e.objectReferences) m.names.push_back(o ? o->name() : "none");
      });
      engine::AnimationEventMethods::add<Marker>("Vanish", [](Marker& m, const AnimationEvent&) {
        engine::Object::DestroyImmediate(m.gameObject());
      });
      return true;
    }();
    (void)once;
  }

  engine::GameObject* load(const std::string& clip) {
    auto file = assettest::writeBundle(dir_, "anim", {
        {"assets/bundledres/anim/a.txt", "A"},
        {"assets/bundledres/anim/b.txt", "B"},
        {"assets/bundledres/anim/wave.anim", clip},
        {"assets/bundledres/anim/hero.prefab", R"({"type":"GameObject","components":[
           {"type":"Animation","fields":{"clip":{"$asset":"anim/wave.anim"}}},{"type":"Marker"}]})"}});
    bundle_ = engine::AssetBundle::LoadFromFile(file.path, file.offset);
    auto prefab = bundle_->LoadAsset<engine::GameObject>("assets/bundledres/anim/hero.prefab");
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed load is
    // recorded here and returned as null for the callers to check.
    EXPECT_TRUE(prefab);
    return prefab ? engine::GameObject::Instantiate(*prefab) : nullptr;
  }

  engine::testing::World world_{0.125};
  testsupport::TempDir dir_;
  std::shared_ptr<engine::AssetBundle> bundle_;
};

TEST_F(AnimationTest, KeyedEventsCallTheNamedMethodOnEveryCycle) {
  testsupport::LogCapture log;
  // The events are listed out of time order, yet the marks must follow time: 1 from time 0, then 2
  // from 0.5.
  auto* hero = load(R"({"type":"AnimationClip","length":1,"loop":true,"events":[
      {"time":0.5,"function":"Mark","intParameter":2,"objectReferences":[{"$asset":"anim/a.txt"},{"$asset":"anim/b.txt"}]},
      {"time":0,"function":"Mark","intParameter":1},
      {"time":0.75,"function":"NoSuchMethod"}]})");
  ASSERT_TRUE(hero);
  auto* marker = hero->GetComponent<Marker>();
  world_.step(4);  // 0.5 s
  EXPECT_EQ(marker->marks, (std::vector<int>{1, 2}));
  EXPECT_EQ(marker->names, (std::vector<std::string>{"a", "b"}));
  world_.step(12);  // to 2 s
  // The 12 steps run from 0.5 to 2 s and add Mark 1 at 1.0, 2 at 1.5 and 1 at 2.0, where the third
  // cycle starts.
  EXPECT_EQ(marker->marks, (std::vector<int>{1, 2, 1, 2, 1}));
  EXPECT_TRUE(log.containsError("has the method NoSuchMethod"));
  EXPECT_EQ(log.count("NoSuchMethod"), 1) << "reported once, not every cycle";
}

TEST_F(AnimationTest, AOneShotClipStopsAtItsEndAndAnEventMayDestroyTheObject) {
  auto* hero = load(R"({"type":"AnimationClip","length":0.5,"events":[
      {"time":0.25,"function":"Mark","intParameter":7},{"time":0.5,"function":"Vanish"},{"time":0.5,"function":"Mark"}]})");
  ASSERT_TRUE(hero);
  // Taken while the object is alive, because the raw pointer cannot be used to ask whether it was
  // destroyed.
  auto ref = engine::refOf(hero);
  auto* animation = hero->GetComponent<engine::Animation>();
  world_.step(2);
  EXPECT_EQ(hero->GetComponent<Marker>()->marks, std::vector<int>{7});
  EXPECT_TRUE(animation->isPlaying());
  // Three steps go from 0.25 to 0.625 s, past the end at 0.5. Vanish comes before a Mark of the
  // same time, so that Mark must not run.
  world_.step(3);
  EXPECT_FALSE(ref) << "the event destroyed it, and nothing ran on it after";
}

TEST_F(AnimationTest, BadClipDocumentsAreRefusedAndBadEventsLeftOut) {
  testsupport::LogCapture log;
  auto* hero = load(R"({"type":"AnimationClip","length":-1})");
  EXPECT_TRUE(hero) << "the prefab loads without its clip";
  EXPECT_TRUE(log.containsError("AnimationClip.length must be"));
  auto file = assettest::writeBundle(dir_, "bad", {{"assets/bundledres/bad/x.anim",
      R"({"type":"AnimationClip","events":[{"time":0.1},{"function":"Mark","time":"soon"},{"function":"Mark"}]})"}});
  auto bundle = engine::AssetBundle::LoadFromFile(file.path, file.offset);
  auto clip = bundle->LoadAsset<engine::AnimationClip>("assets/bundledres/bad/x.anim");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->events().size(), 1u);
  EXPECT_TRUE(log.containsError("an event needs the \"function\""));
}

}  // namespace
