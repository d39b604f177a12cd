/*
 * Loads prefabs and a scene from one bundle and follows their objects from document to template to
 * live instance. The fixture registers the component type and its field reader under one name
 * before opening the bundle, because documents refer to components by that name. LoadAsset yields
 * a shared template on which Awake does not run; Instantiate and scene loading yield objects on
 * which it does. Engine Refs watch objects without owning them, which lets the unload tests see
 * when something is destroyed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AssetTestSupport.h"
#include "platform/assets/AssetBundle.h"
#include "platform/assets/AssetCache.h"
#include "platform/assets/AssetLoadContext.h"
#include "platform/assets/ComponentFields.h"
#include "platform/assets/Sprite.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/engine/testing/World.h"
#include "support/LogCapture.h"

namespace {

using assettest::makePng;
using assettest::writeBundle;
using engine::AssetBundle;
using engine::GameObject;

// A component with a number and an asset reference, read from documents and copied by Instantiate.
class Badge : public engine::Component {
 public:
  Badge() = default;
  // The member-wise copy shares the sprite behind icon and takes over awakeCalls, which is 0 on a
  // template, so a clone starts counting from zero.
  Badge(const Badge&) = default;

  // Counts lifecycle starts: 0 shows a template, 1 an object woken exactly once.
  void Awake() override { ++awakeCalls; }

  float speed = 0;
  std::shared_ptr<engine::Sprite> icon;
  int awakeCalls = 0;
};

// Fills a Badge from the "fields" value of its document. Members that are absent keep their
// defaults. Returning false makes the loader log that the fields cannot be read, yet the component
// itself stays on the object.
bool readBadge(engine::Component& component, const rapidjson::Value& fields,
               engine::AssetLoadContext& context) {
  // Valid only because this reader is registered under the same name as the Badge type.
  auto& badge = static_cast<Badge&>(component);
  if (!fields.IsObject()) return false;
  if (auto it = fields.FindMember("speed"); it != fields.MemberEnd()) {
    // GetFloat requires a number, so the type is checked first; "fast" ends here, before icon is
    // looked at.
    if (!it->value.IsNumber()) return false;
    badge.speed = it->value.GetFloat();
  }
  if (auto it = fields.FindMember("icon"); it != fields.MemberEnd()) {
    // A reference that does not resolve to a sprite leaves icon null and does not make the read
    // fail.
    badge.icon = context.resolveAs<engine::Sprite>(it->value);
  }
  return true;
}

// Mixes good and bad parts: of three components the unknown type is dropped, and the last Badge
// stays, disabled and with speed 0, because its fields are unreadable. The second child has no
// name and gets the default one.
const char* kPrefab = R"({"type":"GameObject","name":"Hero","transform":{"position":[1,2,3],"scale":[2,2,2]},
  "components":[{"type":"Badge","fields":{"speed":4.5,"icon":{"$asset":"ui/icon.png","$type":"Sprite"}}},
                {"type":"NoSuchComponent"},
                {"type":"Badge","enabled":false,"fields":{"speed":"fast"}}],
  "children":[{"name":"Body","active":false,"children":[{"name":"Hand"}]},
              {"transform":{"rotation":[0,0,0,1]}}]})";

// The scene name Town differs in case from its file town.scene, which lets the tests tell which of
// the two is matched.
const char* kScene = R"({"type":"Scene","name":"Town","roots":[
  {"name":"Map","components":[{"type":"Badge","fields":{"speed":1}}]},
  {"name":"Sky"}]})";

// Steps frames until `done`; the background thread works between them.
template <class Predicate>
bool stepUntil(engine::testing::World& world, Predicate done) {
  return world.stepUntil(done);
}

// Members are destroyed in reverse order: the bundle goes before the folder holding its file, and
// the world goes last. The log capture exists before SetUp runs, so it also sees messages from
// opening the bundle.
class PrefabScene : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ComponentRegistry::registerType<Badge>("Badge");
    engine::ComponentFields::add("Badge", readBadge);
    auto file = writeBundle(dir_, "heroes",
                            {
                                {"assets/bundledres/ui/icon.png", makePng(4, 4)},
                                {"assets/bundledres/prefabs/hero.prefab", kPrefab},
                                {"assets/bundledres/prefabs/deep.prefab",
                                 R"({"type":"GameObject","children":[{"components":"x"}]})"},
                                {"assets/bundledres/scene/town.scene", kScene},
                            });
    bundle_ = AssetBundle::LoadFromFile(file.path, file.offset);
    // A fatal failure in SetUp skips the test body, so the tests can use bundle_ without checking
    // it.
    ASSERT_TRUE(bundle_);
  }

  engine::testing::World world_;
  testsupport::TempDir dir_;
  testsupport::LogCapture log_;
  std::shared_ptr<AssetBundle> bundle_;
};

TEST_F(PrefabScene, PrefabIsADetachedTreeWithComponentsAndReferences) {
  auto hero = bundle_->LoadAsset<GameObject>("prefabs/hero.prefab");
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->name(), "Hero");
  // A template belongs to no scene, so scene lookups and updates do not reach it.
  EXPECT_EQ(hero->scene(), nullptr);
  EXPECT_EQ(hero->transform()->localPosition(), glm::vec3(1, 2, 3));
  EXPECT_EQ(hero->transform()->localScale(), glm::vec3(2, 2, 2));
  ASSERT_EQ(hero->transform()->childCount(), 2);
  auto* body = hero->transform()->Find("Body");
  ASSERT_TRUE(body);
  EXPECT_FALSE(body->gameObject()->activeSelf());
  EXPECT_TRUE(hero->transform()->Find("Body/Hand"));
  EXPECT_EQ(hero->transform()->GetChild(1)->gameObject()->name(), "GameObject");

  auto badges = hero->GetComponents<Badge>();
  ASSERT_EQ(badges.size(), 2u);  // the unregistered type is left out
  // GetComponents keeps document order, so index 0 is the readable Badge and index 1 the disabled
  // one.
  EXPECT_FLOAT_EQ(badges[0]->speed, 4.5f);
  ASSERT_TRUE(badges[0]->icon);
  EXPECT_EQ(badges[0]->icon->rect().width, 4);
  EXPECT_FALSE(badges[1]->enabled());
  EXPECT_EQ(badges[0]->awakeCalls, 0);  // a template runs no lifecycle
  EXPECT_TRUE(log_.containsError("component type NoSuchComponent is not registered"));
  EXPECT_TRUE(log_.containsError("the fields of component Badge cannot be read"));
}

TEST_F(PrefabScene, InstantiateClonesThePrefabIntoTheActiveScene) {
  auto hero = bundle_->LoadAsset<GameObject>("prefabs/hero.prefab");
  ASSERT_TRUE(hero);
  GameObject* copy = GameObject::Instantiate(*hero);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name(), "Hero(Clone)");
  EXPECT_EQ(copy->scene(), engine::SceneManager::GetActiveScene());
  auto* badge = copy->GetComponent<Badge>();
  ASSERT_TRUE(badge);
  EXPECT_FLOAT_EQ(badge->speed, 4.5f);
  EXPECT_EQ(badge->icon, hero->GetComponent<Badge>()->icon);  // the asset is shared, not copied
  EXPECT_EQ(badge->awakeCalls, 1);
  EXPECT_TRUE(copy->transform()->Find("Body/Hand"));
}

TEST_F(PrefabScene, BadTreesAreRefused) {
  // Unlike unreadable component fields, a malformed structure refuses the whole prefab, even when
  // the fault is in a child. The message calls that child GameObject because it has no name.
  EXPECT_FALSE(bundle_->LoadAsset<GameObject>("prefabs/deep.prefab"));
  EXPECT_TRUE(log_.containsError(
      "assets/bundledres/prefabs/deep.prefab: object GameObject: \"components\" must be an array"));
}

TEST_F(PrefabScene, BundleSceneLoadsThroughTheSceneManagerWhileTheBundleIsOpen) {
  EXPECT_TRUE(engine::SceneManager::canLoad("Town"));
  // Scene names are matched with case, unlike asset paths.
  EXPECT_FALSE(engine::SceneManager::canLoad("town"));
  auto load = engine::SceneManager::LoadSceneAsync("Town");
  ASSERT_TRUE(load);
  // Loading finishes over frames, so the world must run before the active scene is inspected.
  ASSERT_TRUE(world_.runUntil([&] { return load->isDone(); }));
  auto* scene = engine::SceneManager::GetActiveScene();
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->name(), "Town");
  ASSERT_EQ(scene->rootCount(), 2);
  auto* map = scene->findRoot("Map");
  ASSERT_TRUE(map);
  ASSERT_TRUE(map->GetComponent<Badge>());
  EXPECT_EQ(map->GetComponent<Badge>()->awakeCalls, 1);
  EXPECT_TRUE(GameObject::Find("Sky"));

  bundle_->Unload(false);
  // The bundle offers its scenes by name only while it is open; afterwards LoadSceneAsync returns
  // null for the name.
  EXPECT_FALSE(engine::SceneManager::canLoad("Town"));
  EXPECT_FALSE(engine::SceneManager::LoadSceneAsync("Town"));
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Town");  // the loaded scene stays
}

TEST_F(PrefabScene, UnloadUnusedAssetsReleasesWhatOnlyTheCacheHolds) {
  engine::Ref<GameObject> hero(bundle_->LoadAsset<GameObject>("prefabs/hero.prefab"));
  auto icon = bundle_->LoadAsset<engine::Sprite>("ui/icon.png");
  ASSERT_TRUE(hero && icon);
  // The instance is a full copy, so it outlives the release of its prefab below.
  GameObject* copy = GameObject::Instantiate(*hero.get());

  // The release is asynchronous as well, so the Ref is checked only once the operation is done.
  auto unload = engine::Resources::UnloadUnusedAssets();
  ASSERT_TRUE(world_.runUntil([&] { return unload->isDone(); }));
  EXPECT_FALSE(hero);  // only the cache held the prefab
  ASSERT_TRUE(copy->GetComponent<Badge>()->icon);
  EXPECT_EQ(copy->GetComponent<Badge>()->icon, icon);  // the instance still holds its sprite
}

TEST_F(PrefabScene, UnloadWithObjectsDestroysPrefabs) {
  engine::Ref<GameObject> hero(bundle_->LoadAsset<GameObject>("prefabs/hero.prefab"));
  ASSERT_TRUE(hero);
  // With true, objects loaded from the bundle are destroyed at once, with no need for
  // UnloadUnusedAssets.
  bundle_->Unload(true);
  EXPECT_FALSE(hero);
}

TEST_F(PrefabScene, AsyncPrefabLoadOverFrames) {
  auto request = bundle_->LoadAssetAsync("prefabs/hero.prefab", "GameObject");
  ASSERT_TRUE(stepUntil(world_, [&] { return request->isDone(); }));
  auto hero = request->assetAs<GameObject>();
  ASSERT_TRUE(hero);
  ASSERT_TRUE(hero->GetComponent<Badge>()->icon);
  // A later synchronous load returns the very same object, so both ways of loading share one
  // cache.
  EXPECT_EQ(bundle_->LoadAsset<GameObject>("prefabs/hero.prefab"), hero);
}

}  // namespace
