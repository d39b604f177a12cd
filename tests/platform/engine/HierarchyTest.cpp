/*
 * Checks how objects are found, ordered, placed and switched on or off through the tree of
 * Transforms. The fixture builds the same small tree for each test, and the tests then move,
 * scale, deactivate or reparent parts of it and read the effect on the objects below. Calls that
 * would break the tree or its numbers are expected to log an error and leave the earlier state
 * alone. The World must exist before the first object is created.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <functional>
#include <limits>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/engine/testing/World.h"
#include "support/LogCapture.h"

using engine::GameObject;
using engine::Transform;

namespace {

// Compares each component within 1e-4, since composed scales and rotations are not exact. A NaN in
// either vector makes it false.
bool near(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

struct HierarchyTest : ::testing::Test {
  // Declared first because the initialisers below create objects in it. They also run in order, so
  // a parent exists before its child is made.
  engine::testing::World world;

  // UI/Canvas/Button and a second root Other/Button.
  GameObject* ui = GameObject::Create("UI");
  GameObject* canvas = child(ui, "Canvas");
  GameObject* button = child(canvas, "Button");
  GameObject* other = GameObject::Create("Other");
  GameObject* otherButton = child(other, "Button");

  static GameObject* child(GameObject* parent, const char* name) {
    GameObject* go = GameObject::Create(name);
    // With false the local placement is kept, so a new child sits at its parent's origin and takes
    // on its later moves and scales.
    go->transform()->SetParent(parent->transform(), false);
    return go;
  }
};

TEST_F(HierarchyTest, FindsByNameAndByPath) {
  struct Case {
    const char* query;
    GameObject* expected;
  };
  // A path names each level in turn, which is why UI/Button fails although Button is further down,
  // and why the empty level in UI//Canvas matches nothing.
  const Case cases[] = {
      {"UI", ui},
      {"Canvas", canvas},
      {"Button", button},  // the first in scene order
      {"UI/Canvas", canvas},
      {"/UI/Canvas/Button", button},
      {"Other/Button", otherButton},
      {"Canvas/Button", button},  // a path need not start at a root
      {"/Canvas", nullptr},       // but an anchored one does
      {"UI/Button", nullptr},
      {"Missing", nullptr},
      {"", nullptr},
      {"UI//Canvas", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(GameObject::Find(c.query), c.expected) << c.query;
}

TEST_F(HierarchyTest, InactiveObjectsAreNotFound) {
  canvas->SetActive(false);
  EXPECT_EQ(GameObject::Find("Canvas"), nullptr);
  EXPECT_EQ(GameObject::Find("UI/Canvas/Button"), nullptr);
  // Button under Canvas is inactive through its parent, so the search goes on to the next object
  // of that name.
  EXPECT_EQ(GameObject::Find("Button"), otherButton);
  EXPECT_EQ(ui->transform()->Find("Canvas/Button"), button->transform());  // relative lookups see them
}

TEST_F(HierarchyTest, ChildrenAndSiblingOrder) {
  EXPECT_EQ(ui->transform()->childCount(), 1);
  EXPECT_EQ(ui->transform()->GetChild(0), canvas->transform());
  GameObject* second = child(ui, "Second");
  // A new child goes to the end: Canvas has index 0 and Second gets 1, until it is moved to the
  // front.
  EXPECT_EQ(second->transform()->GetSiblingIndex(), 1);
  second->transform()->SetAsFirstSibling();
  EXPECT_EQ(ui->transform()->GetChild(0), second->transform());

  testsupport::LogCapture log;
  // A bad index gives null and a logged error, so a caller has to check the result.
  EXPECT_EQ(ui->transform()->GetChild(5), nullptr);
  EXPECT_TRUE(log.containsError("out of range"));
}

TEST_F(HierarchyTest, SetParentKeepsWorldOrLocalPlacement) {
  ui->transform()->setLocalPosition({10, 0, 0});
  ui->transform()->setLocalScale({2, 2, 2});
  GameObject* go = GameObject::Create("Loose");
  go->transform()->setLocalPosition({1, 2, 3});

  go->transform()->SetParent(ui->transform(), true);
  EXPECT_TRUE(near(go->transform()->position(), {1, 2, 3}));
  // Keeping the world position under a parent at x = 10 with scale 2 means (1 - 10) / 2 = -4.5, 2
  // / 2 = 1 and 3 / 2 = 1.5. The local scale has to halve as well for the world scale to stay 1.
  EXPECT_TRUE(near(go->transform()->localPosition(), {-4.5f, 1, 1.5f}));
  EXPECT_TRUE(near(go->transform()->lossyScale(), {1, 1, 1}));

  go->transform()->SetParent(nullptr, false);
  // This time the local numbers are kept, and without a parent they are the world position.
  EXPECT_TRUE(near(go->transform()->position(), {-4.5f, 1, 1.5f}));
  EXPECT_EQ(go->scene(), engine::SceneManager::GetActiveScene());

  go->transform()->SetParent(canvas->transform(), false);
  // Canvas adds nothing of its own, so UI's scale and offset apply: x is 10 - 9 = 1, and the
  // object is back where it began.
  EXPECT_TRUE(near(go->transform()->position(), {10 + 2 * -4.5f, 2, 3}));
}

TEST_F(HierarchyTest, RotationComposesDownTheTree) {
  ui->transform()->setLocalEulerAngles({0, 90, 0});
  canvas->transform()->setLocalPosition({0, 0, 1});
  // A turn of 90 degrees about y takes +z to +x, so the child's offset and its forward direction
  // both end at (1, 0, 0).
  EXPECT_TRUE(near(canvas->transform()->position(), {1, 0, 0}));
  EXPECT_TRUE(near(canvas->transform()->forward(), {1, 0, 0}));
  EXPECT_TRUE(near(ui->transform()->InverseTransformPoint({1, 0, 0}), {0, 0, 1}));
}

TEST_F(HierarchyTest, ComponentsInChildrenAndParents) {
  auto* camera = button->AddComponent<engine::Camera>();
  EXPECT_EQ(ui->GetComponentInChildren<engine::Camera>(), camera);
  // The search upwards begins at the object itself. Canvas has no camera on it or above it, so the
  // same call gives null there, although its child has one.
  EXPECT_EQ(button->GetComponentInParent<engine::Camera>(), camera);
  EXPECT_EQ(canvas->GetComponentInParent<engine::Camera>(), nullptr);
  button->SetActive(false);
  EXPECT_EQ(ui->GetComponentInChildren<engine::Camera>(), nullptr);
  EXPECT_EQ(ui->GetComponentInChildren<engine::Camera>(true), camera);
}

TEST_F(HierarchyTest, ALoopInTheTreeIsRefused) {
  testsupport::LogCapture log;
  EXPECT_FALSE(ui->transform()->SetParent(button->transform()));
  // An object counts as its own descendant here, so this is refused in the same way as the longer
  // loop above.
  EXPECT_FALSE(ui->transform()->SetParent(ui->transform()));
  EXPECT_EQ(ui->transform()->parent(), nullptr);
  EXPECT_EQ(log.count("cannot become a child"), 2u);
}

TEST_F(HierarchyTest, ReparentingUnderAnInactiveParentDeactivates) {
  other->SetActive(false);
  canvas->transform()->SetParent(other->transform());
  EXPECT_FALSE(button->activeInHierarchy());
  canvas->transform()->SetParent(nullptr);
  // Only the inactive parent had switched Button off. Its own flag and Canvas's were not touched,
  // so leaving that parent is enough to bring it back.
  EXPECT_TRUE(button->activeInHierarchy());
  // UI, Other and the detached Canvas.
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->rootCount(), 3);
}

TEST_F(HierarchyTest, NonFinitePlacementsAreRefusedNamingTheObject) {
  testsupport::LogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  Transform* t = button->transform();
  // A known position shows whether a refused call changed anything. The checks in the loop expect
  // it after each case.
  t->setLocalPosition({1, 2, 3});
  struct Case {
    const char* field;
    std::function<void()> set;
  } cases[] = {
      {"localPosition", [&] { t->setLocalPosition({nan, 0, 0}); }},
      {"position", [&] { t->setPosition({0, inf, 0}); }},
      {"localScale", [&] { t->setLocalScale({1, 1, -inf}); }},
      {"localRotation", [&] { t->setLocalRotation(glm::quat(nan, 0, 0, 0)); }},
      {"rotation", [&] { t->setRotation(glm::quat(1, inf, 0, 0)); }},
      {"localEulerAngles", [&] { t->setLocalEulerAngles({0, 0, nan}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // Cleared for each case, so that a message from the one before cannot satisfy the checks.
    log.clear();
    c.set();
    EXPECT_TRUE(log.containsError(std::string("[Transform.") + c.field + "]"));
    EXPECT_TRUE(log.containsError("Button keeps its " + std::string(c.field)));
    EXPECT_TRUE(near(t->localPosition(), {1, 2, 3}));
    EXPECT_TRUE(near(t->localScale(), {1, 1, 1}));
    EXPECT_TRUE(near(glm::eulerAngles(t->localRotation()), {0, 0, 0}));
  }
  // A world position under a parent that is scaled to nothing has no local position.
  log.clear();
  // World to local divides by the parent's scale. With zero there is no answer even for finite
  // input, so the position is refused and the old one stays.
  canvas->transform()->setLocalScale({0, 0, 0});
  t->setPosition({5, 5, 5});
  EXPECT_TRUE(log.containsError("[Transform.position]"));
  EXPECT_TRUE(near(t->localPosition(), {1, 2, 3}));
}

}  // namespace
