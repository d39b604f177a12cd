/*
 * Checks how injected keys, mouse buttons and touches turn into per-frame state. An injection only
 * queues a change; the next world.step() applies it, and the down and up queries hold for a single
 * frame. The tests therefore inject, step, and read Input after each step.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/Input.h"
#include "platform/engine/testing/World.h"

using engine::Input;
using engine::KeyCode;
using engine::Touch;
using engine::TouchPhase;

namespace {

TEST(InputTest, KeysGoDownAndUpInTheFramesAfterInjection) {
  engine::testing::World world;
  // The press comes from another thread, and the join ensures it is queued before the check below.
  std::thread([] { Input::injectKeyPress(KeyCode::Escape); }).join();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));  // not before the next frame

  world.step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  EXPECT_TRUE(Input::anyKeyDown());

  // One injected press carries both changes, spread over two frames so that the down is seen
  // before the up.
  world.step();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));

  Input::injectKeyDown(KeyCode::A);
  // Over three frames the key stays held, while its down query was true only in the first.
  world.step(3);
  EXPECT_TRUE(Input::GetKey(KeyCode::A));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
  Input::injectKeyUp(KeyCode::A);
  world.step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
}

TEST(InputTest, MouseButtonsAndPosition) {
  engine::testing::World world;
  Input::injectMousePosition({5, 6, 0});
  Input::injectMouseButtonDown(0);
  world.step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), glm::vec3(5, 6, 0));
  world.step();
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  Input::injectMouseButtonUp(0);
  world.step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST(InputTest, TouchesCarryOverUntilTheyEnd) {
  engine::testing::World world;
  Input::injectTouches({Touch{.fingerId = 1, .position = {10, 20}, .phase = TouchPhase::Began}});
  world.step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

  // Nothing new was injected, so the touch persists at its position and only its phase changes.
  world.step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(10, 20));

  Input::injectTouches({Touch{.fingerId = 1, .position = {10, 20}, .phase = TouchPhase::Ended}});
  world.step();
  // An ended touch is still listed for one frame, so its Ended phase can be read.
  EXPECT_EQ(Input::touchCount(), 1);
  world.step();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);  // out of range: a default touch and an error line
}

}  // namespace
