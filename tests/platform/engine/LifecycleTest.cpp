/*
 * Pins the order and conditions of component hooks. Recorder writes each hook into the journal,
 * and the tests change activity or the enabled flag, step the world and compare the whole list.
 * Awake needs an active object, OnEnable and Start also need an enabled component, and updates
 * come only from a step. Clearing the journal midway limits a comparison to the hooks that follow.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/GameObject.h"
#include "platform/engine/Player.h"
#include "platform/engine/Transform.h"
#include "platform/engine/testing/World.h"
#include "Recorder.h"
#include "support/LogCapture.h"

using engine::GameObject;
using enginetest::Recorder;
using ::testing::ElementsAre;

namespace {

struct LifecycleTest : ::testing::Test {
  std::vector<std::string> journal;  // outlives the world, whose teardown still runs hooks
  engine::testing::World world;
};

TEST_F(LifecycleTest, HooksRunInOrderAndStartPrecedesTheFirstUpdate) {
  GameObject* go = GameObject::Create("A");
  go->AddComponent<Recorder>(&journal, "a");
  EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable"));  // at once, on an active object

  world.step();
  // The second frame adds only Update and LateUpdate; Start is not repeated.
  world.step();
  EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.Update",
                                   "a.LateUpdate"));
}

TEST_F(LifecycleTest, ComponentsOnAnInactiveObjectWakeWhenItIsActivated) {
  GameObject* go = GameObject::Create("A");
  go->SetActive(false);
  go->AddComponent<Recorder>(&journal, "a");
  world.step();
  // An inactive object delays even Awake, so the step leaves no trace.
  EXPECT_TRUE(journal.empty());

  go->SetActive(true);
  world.step();
  EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"));
}

TEST_F(LifecycleTest, SetActivePropagatesThroughChildrenAndKeepsTheirOwnFlag) {
  GameObject* parent = GameObject::Create("P");
  GameObject* child = GameObject::Create("C");
  GameObject* grandchild = GameObject::Create("G");
  child->transform()->SetParent(parent->transform());
  grandchild->transform()->SetParent(child->transform());
  child->AddComponent<Recorder>(&journal, "c");
  grandchild->AddComponent<Recorder>(&journal, "g");
  world.step();
  journal.clear();

  parent->SetActive(false);
  // The hooks run inside SetActive, parent before child, without waiting for a frame.
  EXPECT_THAT(journal, ElementsAre("c.OnDisable", "g.OnDisable"));
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_FALSE(grandchild->activeInHierarchy());
  world.step();
  EXPECT_THAT(journal, ElementsAre("c.OnDisable", "g.OnDisable"));  // no Update while inactive

  journal.clear();
  // Grandchild is already inactive through its ancestors, so changing its own flag runs no hook;
  // it only keeps g.OnEnable out of the list below.
  grandchild->SetActive(false);  // stays off when the parent comes back
  parent->SetActive(true);
  EXPECT_THAT(journal, ElementsAre("c.OnEnable"));
  EXPECT_FALSE(grandchild->activeInHierarchy());
}

TEST_F(LifecycleTest, DisablingAComponentStopsItsUpdatesAndAwakeRunsOnlyOnce) {
  GameObject* go = GameObject::Create("A");
  auto* recorder = go->AddComponent<Recorder>(&journal, "a");
  world.step();
  recorder->setEnabled(false);
  world.step();
  recorder->setEnabled(true);
  // Enabling again brings OnEnable and updates back, but neither Awake nor Start runs a second
  // time.
  world.step();
  EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.OnDisable",
                                   "a.OnEnable", "a.Update", "a.LateUpdate"));
}

TEST_F(LifecycleTest, ADisabledComponentAwakesButStartsOnlyOnceEnabled) {
  GameObject* go = GameObject::Create("A");
  go->SetActive(false);
  auto* recorder = go->AddComponent<Recorder>(&journal, "a");
  // Disabled while the object is still inactive, before Awake has run, so activation finds a
  // component that is already off.
  recorder->setEnabled(false);
  go->SetActive(true);
  world.step();
  // Awake depends on the object alone; OnEnable and Start wait for the component to be enabled.
  EXPECT_THAT(journal, ElementsAre("a.Awake"));
  recorder->setEnabled(true);
  world.step();
  EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"));
}

// Throws from each Update, to show that one failing hook does not end the frame.
struct Throwing : engine::Component {
  void Update() override { throw std::runtime_error("boom"); }
};

TEST_F(LifecycleTest, AnExceptionInAHookIsLoggedAndOtherComponentsStillRun) {
  testsupport::LogCapture log;
  GameObject* go = GameObject::Create("Bad");
  go->AddComponent<Throwing>();
  // Added after Throwing on the same object, where an exception that escaped could cut its update
  // off.
  go->AddComponent<Recorder>(&journal, "r");
  world.step();
  EXPECT_TRUE(log.containsError("boom"));
  EXPECT_THAT(journal, ::testing::Contains("r.Update"));
}

TEST_F(LifecycleTest, ApplicationEventsReachEnabledComponentsOfActiveObjectsOnly) {
  GameObject* on = GameObject::Create("On");
  on->AddComponent<Recorder>(&journal, "on");
  GameObject* off = GameObject::Create("Off");
  off->AddComponent<Recorder>(&journal, "off");
  // This component has already woken, so its silence below comes from the inactive object and not
  // from a missing Awake.
  off->SetActive(false);
  world.step();
  // Removes the wake and update entries of both objects, leaving only the application events to
  // compare.
  journal.clear();

  engine::Player::sendApplicationPause(true);
  engine::Player::sendApplicationFocus(false);
  engine::Player::sendApplicationQuit();
  engine::Player::sendApplicationQuit();  // once per quit
  EXPECT_THAT(journal, ElementsAre("on.Pause(true)", "on.Focus(false)", "on.Quit"));
}

}  // namespace
