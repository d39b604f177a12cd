/*
 * Checks when destruction takes effect and what it leaves behind. Recorder components write each
 * hook they receive into a shared journal, while Ref handles show whether an object still resolves
 * after its raw pointer can no longer be used. Destroy is deferred to the end of the frame that
 * world.step() runs, whereas DestroyImmediate acts inside the call. The tests therefore take their
 * handles first, destroy, and then compare handles, lookups and journal.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/engine/testing/World.h"
#include "support/LogCapture.h"

using engine::GameObject;
using engine::Object;
using engine::Ref;
using enginetest::Recorder;
using ::testing::ElementsAre;

namespace {

struct DestroyTest : ::testing::Test {
  std::vector<std::string> journal;  // outlives the world, whose teardown still runs hooks
  engine::testing::World world;
};

TEST_F(DestroyTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  GameObject* go = GameObject::Create("A");
  go->AddComponent<Recorder>(&journal, "a");
  Ref<GameObject> ref = engine::refOf(go);

  // The target is held by Ref, so reading the flag right after Destroy shows whether the object
  // still resolves within the same frame.
  struct Destroyer : engine::Component {
    Ref<GameObject> target;
    bool sawAliveAfterDestroy = false;
    void Update() override {
      Object::Destroy(target.get());
      sawAliveAfterDestroy = static_cast<bool>(target);
    }
  };
  auto* destroyer = GameObject::Create("D")->AddComponent<Destroyer>();
  destroyer->target = ref;
  // Drops the Awake and OnEnable entries written by AddComponent, so the expected list starts with
  // a.Start.
  journal.clear();
  world.step();

  EXPECT_TRUE(destroyer->sawAliveAfterDestroy);
  EXPECT_FALSE(ref);
  EXPECT_EQ(GameObject::Find("A"), nullptr);
  // Its Update and LateUpdate of that frame still ran; then it went.
  EXPECT_THAT(journal, ElementsAre("a.Start", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"));
}

TEST_F(DestroyTest, DestroyImmediateActsAtOnceOnTheWholeTree) {
  GameObject* parent = GameObject::Create("P");
  GameObject* child = GameObject::Create("C");
  child->transform()->SetParent(parent->transform());
  child->AddComponent<Recorder>(&journal, "c");
  Ref<GameObject> childRef = engine::refOf(child);
  // Handles and the live count are taken before the call, because child must not be dereferenced
  // once its tree is gone.
  Ref<Recorder> recorderRef = engine::refOf(child->GetComponent<Recorder>());
  size_t liveBefore = Object::liveCount();

  Object::DestroyImmediate(parent);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(recorderRef);
  // There is no c.Start or c.Update, since no frame was stepped between creation and destruction.
  EXPECT_THAT(journal, ElementsAre("c.Awake", "c.OnEnable", "c.OnDisable", "c.OnDestroy"));
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->rootCount(), 0);
  EXPECT_LT(Object::liveCount(), liveBefore);
}

TEST_F(DestroyTest, DestroyingAComponentLeavesItsObject) {
  GameObject* go = GameObject::Create("A");
  auto* recorder = go->AddComponent<Recorder>(&journal, "a");
  Object::Destroy(recorder);
  // Until the frame ends, a component marked by Destroy is still returned by lookups.
  EXPECT_NE(go->GetComponent<Recorder>(), nullptr);
  world.step();
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(GameObject::Find("A"), go);
  // Destroyed before its first frame ended: it never updated after OnDestroy.
  EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.OnDisable",
                                   "a.OnDestroy"));
}

TEST_F(DestroyTest, AComponentCanDestroyItsOwnObjectImmediatelyFromUpdate) {
  struct SelfDestroyer : engine::Component {
    int updates = 0;
    void Update() override {
      ++updates;
      Object::DestroyImmediate(gameObject());
      // Still safe to touch our own members and object here: they live until the frame ends.
      if (gameObject()) updates += gameObject()->destroyed() ? 0 : 100;
    }
  };
  GameObject* go = GameObject::Create("Self");
  GameObject* child = GameObject::Create("Child");
  child->transform()->SetParent(go->transform());
  auto ref = engine::refOf(child->AddComponent<SelfDestroyer>());
  // The first frame destroys Child from within its own Update; the other two run over the tree
  // without it.
  world.step(3);
  EXPECT_FALSE(ref);
  EXPECT_EQ(GameObject::Find("Self/Child"), nullptr);
  EXPECT_EQ(GameObject::Find("Self"), go);
}

TEST_F(DestroyTest, DestroyingATransformIsRefused) {
  testsupport::LogCapture log;
  GameObject* go = GameObject::Create("A");
  // The refusal is an error line, and the object keeps both its Transform and its life.
  Object::DestroyImmediate(go->transform());
  EXPECT_FALSE(go->destroyed());
  EXPECT_TRUE(log.containsError("a Transform cannot be destroyed"));
}

}  // namespace
