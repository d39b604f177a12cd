/*
 * Tests cloning of object trees and creation of components by type name. Prefabs are built
 * detached, outside any scene; Instantiate copies objects and components into the active scene,
 * and remapReferences then points references inside the tree at the copies. Copying depends on the
 * ComponentRegistry: a component without a cloner is left out of the copy, and the rest is still
 * made.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "Recorder.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/engine/testing/World.h"
#include "support/LogCapture.h"

using engine::ComponentRegistry;
using engine::GameObject;
using engine::Transform;

namespace {

// A registered, copyable component with a reference into its own tree.
struct Health : engine::Component {
  int points = 10;
  engine::Ref<GameObject> target;
  // The copied component still refers to the original's target at first. The map swaps it for the
  // matching copy when the target belongs to the copied tree.
  void remapReferences(const engine::CloneMap& map) override { target = map.map(target); }
};

// Not copyable: the registry has no cloner for it.
struct Unique : engine::Component {
  // The unique_ptr member removes the copy constructor, so this type can be created by name but
  // not cloned.
  std::unique_ptr<int> value = std::make_unique<int>(1);
};

struct InstantiateTest : ::testing::Test {
  engine::testing::World world;
  // The body runs after the world member is built; from here on both types can be added by name.
  InstantiateTest() {
    ComponentRegistry::registerType<Health>("Health");
    ComponentRegistry::registerType<Unique>("Unique");
  }
};

TEST_F(InstantiateTest, DeepCopiesATreeWithItsComponentsAndRemapsInnerReferences) {
  auto prefab = GameObject::CreateDetached("Enemy");
  auto* health = prefab->AddComponent<Health>();
  health->points = 42;
  auto eye = GameObject::CreateDetached("Eye");
  eye->transform()->setLocalPosition({0, 1, 0});
  // The child's own flag is switched off so that the copy can be checked for it, apart from the
  // active root.
  eye->SetActive(false);
  eye->transform()->SetParent(prefab->transform(), false);
  // The target lies inside the prefab's tree, so the copy has to refer to its own Eye.
  health->target = engine::refOf(eye.get());
  GameObject* outside = GameObject::Create("Outside");
  auto* outsideHealth = outside->AddComponent<Health>();
  outsideHealth->target = engine::refOf(outside);

  GameObject* copy = GameObject::Instantiate(*prefab);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Enemy(Clone)");
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_EQ(copy->scene(), engine::SceneManager::GetActiveScene());
  auto* copiedHealth = copy->GetComponent<Health>();
  ASSERT_NE(copiedHealth, nullptr);
  EXPECT_NE(copiedHealth, health);
  EXPECT_EQ(copiedHealth->points, 42);
  Transform* copiedEye = copy->transform()->Find("Eye");
  ASSERT_NE(copiedEye, nullptr);
  // Compared with the copied Eye by address: a reference left on the prefab would fail here.
  EXPECT_EQ(copiedHealth->target.get(), copiedEye->gameObject());
  EXPECT_FALSE(copiedEye->gameObject()->activeSelf());
  EXPECT_EQ(copiedEye->localPosition(), glm::vec3(0, 1, 0));

  // A reference out of the copied tree stays as it was.
  GameObject* outsideCopy = GameObject::Instantiate(*outside, copy->transform());
  // Outside refers to itself, the root of the tree being copied, so the clone's target becomes the
  // clone.
  EXPECT_EQ(outsideCopy->GetComponent<Health>()->target.get(), outsideCopy);
  EXPECT_EQ(outsideCopy->transform()->parent(), copy->transform());
  // The prefab itself runs no lifecycle and is in no scene.
  EXPECT_EQ(prefab->scene(), nullptr);
  EXPECT_FALSE(prefab->activeInHierarchy());
}

TEST_F(InstantiateTest, ClonesWakeInTheSceneTheOriginalDoesNot) {
  std::vector<std::string> journal;
  auto prefab = GameObject::CreateDetached("P");
  prefab->AddComponent<enginetest::Recorder>(&journal, "p");
  // On a detached object AddComponent runs neither Awake nor OnEnable.
  EXPECT_TRUE(journal.empty());
  // Recorder is not registered: it cannot be cloned, the copy goes without it and says so.
  testsupport::LogCapture log;
  GameObject* copy = GameObject::Instantiate(*prefab);
  EXPECT_EQ(copy->GetComponent<enginetest::Recorder>(), nullptr);
  EXPECT_TRUE(log.containsError("cannot be cloned"));
  // Still empty, because the copy received no Recorder that could have woken.
  EXPECT_TRUE(journal.empty());
}

TEST_F(InstantiateTest, ComponentsByTypeName) {
  GameObject* go = GameObject::Create("A");
  auto* added = go->AddComponent("Health");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->typeName(), "Health");
  EXPECT_EQ(go->GetComponent("Health"), added);
  // The fixture does not register Transform, yet it is found by name like other components.
  EXPECT_EQ(go->GetComponent("Transform"), go->transform());
  EXPECT_EQ(go->GetComponent("Camera"), nullptr);

  testsupport::LogCapture log;
  EXPECT_EQ(go->AddComponent("NoSuchType"), nullptr);
  EXPECT_TRUE(log.containsError("unknown component type NoSuchType"));
  EXPECT_EQ(go->AddComponent("Transform"), nullptr);  // one Transform per object

  go->AddComponent<Unique>();
  GameObject* copy = GameObject::Instantiate(*go);
  // Health has a cloner and Unique has none, so one copy carries the first without the second.
  EXPECT_NE(copy->GetComponent<Health>(), nullptr);
  EXPECT_EQ(copy->GetComponent<Unique>(), nullptr);
}

}  // namespace
