/*
 * Covers delivery of named messages to component handlers on a named object. A message sent from
 * another thread waits until the next world.step(), which runs the handlers on the main thread in
 * sending order. Messages that find no object or no handler end as log warnings.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/EngineMessages.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Time.h"
#include "platform/engine/testing/World.h"
#include "support/LogCapture.h"

using engine::GameObject;

namespace {

struct Receiver : engine::Component {
  std::vector<std::string> received;
  std::vector<bool> onMainThread;
  std::vector<int64_t> frames;
  Receiver() {
    // Each instance registers its own handler, so two Receivers on one object both record the
    // message.
    addMessageHandler("OnLoginResult", [this](const std::string& arg) {
      received.push_back(arg);
      onMainThread.push_back(engine::MainThread::isCurrent());
      frames.push_back(engine::Time::frameCount());
    });
  }
};

TEST(EngineMessagesTest, MessagesFromAnotherThreadArriveOnTheMainThreadInTheNextFrame) {
  engine::testing::World world;
  GameObject* sdk = GameObject::Create("QuickSDKAPI");
  auto* first = sdk->AddComponent<Receiver>();
  auto* second = sdk->AddComponent<Receiver>();
  world.step();

  std::thread sender([] {
    engine::EngineMessages::SendMessage("QuickSDKAPI", "OnLoginResult", "{\"uid\":1}");
    engine::EngineMessages::SendMessage("QuickSDKAPI", "OnLoginResult", "second");
  });
  // Joining first means both messages are already sent when the next check finds nothing
  // delivered.
  sender.join();
  EXPECT_TRUE(first->received.empty());

  world.step();
  EXPECT_EQ(first->received, (std::vector<std::string>{"{\"uid\":1}", "second"}));
  EXPECT_EQ(second->received, first->received);  // every component that handles the method
  EXPECT_EQ(first->onMainThread, (std::vector<bool>{true, true}));
  // The step before sending was frame 1, so both messages arrive together in frame 2.
  EXPECT_EQ(first->frames, (std::vector<int64_t>{2, 2}));
}

TEST(EngineMessagesTest, AMissingObjectOrReceiverIsAWarningNotACrash) {
  engine::testing::World world;
  testsupport::LogCapture log;
  GameObject::Create("Plain");
  engine::EngineMessages::SendMessage("Nobody", "OnLoginResult", "x");
  engine::EngineMessages::SendMessage("Plain", "OnLoginResult", "x");
  world.step();
  EXPECT_TRUE(log.contains("no active object named Nobody"));
  EXPECT_TRUE(log.contains("SendMessage OnLoginResult has no receiver on Plain"));
}

}  // namespace
