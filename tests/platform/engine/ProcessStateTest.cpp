// The registry of process-wide state: what the system keeps resets before the platform, the engine last.
#include "platform/engine/ProcessState.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::ProcessState;

std::vector<std::string>& order() {
  static std::vector<std::string> calls;
  return calls;
}

TEST(ProcessState, ResetsRunByStageThenInTheReverseOrderOfJoining) {
  ProcessState::join("test.engineLevel", ProcessState::Stage::Engine, [] { order().push_back("engine"); });
  ProcessState::join("test.shellFirst", ProcessState::Stage::Shell, [] { order().push_back("shell 1"); });
  ProcessState::join("test.platform", ProcessState::Stage::Platform, [] { order().push_back("platform"); });
  ProcessState::join("test.shellSecond", ProcessState::Stage::Shell, [] { order().push_back("shell 2"); });
  // Joining again under a name replaces its function instead of adding a second one.
  ProcessState::join("test.shellSecond", ProcessState::Stage::Shell, [] { order().push_back("shell 2b"); });

  order().clear();
  ProcessState::resetAll();
  std::vector<std::string> ours;
  for (const auto& call : order()) ours.push_back(call);
  EXPECT_EQ(ours, (std::vector<std::string>{"shell 2b", "shell 1", "platform", "engine"}));

  // The engine joins too (the player's own reset of scenes, clocks and input), in the last stage.
  const auto members = ProcessState::members();
  const auto engine = std::find(members.begin(), members.end(), "engine");
  ASSERT_NE(engine, members.end());
  EXPECT_GT(engine - members.begin(), std::find(members.begin(), members.end(), "test.platform") - members.begin());
}

}  // namespace
