/*
 * Sets up a clean engine around a temporary folder and drives it frame by frame through
 * Player::step. The constructor makes its thread the main one and points the application's paths
 * into the folder; the destructor resets the engine and removes it.
 */
#include "platform/engine/testing/World.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Player.h"
#include "platform/engine/ProcessState.h"
#include "platform/engine/Time.h"

namespace engine::testing {

World::World(double fixedTimeStep) {
  ProcessState::resetAll();
  MainThread::markCurrent();
  Time::setFixedStep(fixedTimeStep);

  std::string pattern = (std::filesystem::temp_directory_path() / "gameshell-world-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder for the test world");
  root_ = pattern;
  persistentPath_ = root_ + "/persistent";
  packagePath_ = root_ + "/package";
  std::filesystem::create_directories(persistentPath_);
  std::filesystem::create_directories(packagePath_);
  Application::setPersistentDataPath(persistentPath_);
  Application::setStreamingAssetsPath(packagePath_);
}

World::~World() {
  // Comes before the removal, so teardown code still finds its files.
  ProcessState::resetAll();
  if (!root_.empty()) {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
}

void World::step(int frames) {
  for (int i = 0; i < frames; ++i) Player::step();
}

bool World::runUntil(const std::function<bool()>& predicate, int maxFrames) {
  if (predicate()) return true;
  for (int i = 0; i < maxFrames; ++i) {
    Player::step();
    if (predicate()) return true;
  }
  return false;
}

bool World::stepUntil(const std::function<bool()>& predicate, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!predicate()) {
    // Checked only after the predicate failed, so a condition met late still counts.
    if (std::chrono::steady_clock::now() > deadline) return false;
    Player::step();
    std::this_thread::yield();
  }
  return true;
}

}  // namespace engine::testing
