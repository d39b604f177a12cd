/*
 * Turns the lifecycle calls a component receives into plain strings, so a test can check the order
 * of hooks across several objects against one list. Each override hands a fixed hook name to one
 * private helper, which adds the label and appends to the caller's vector.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace enginetest {

// Writes "<label>.<Hook>" into a shared journal for every lifecycle hook it receives.
class Recorder : public engine::Component {
 public:
  Recorder(std::vector<std::string>* journal, std::string label) : journal_(journal), label_(std::move(label)) {}

  void Awake() override { note("Awake"); }
  void OnEnable() override { note("OnEnable"); }
  void Start() override { note("Start"); }
  void Update() override { note("Update"); }
  void LateUpdate() override { note("LateUpdate"); }
  void OnDisable() override { note("OnDisable"); }
  void OnDestroy() override { note("OnDestroy"); }
  void OnApplicationFocus(bool focused) override { note(focused ? "Focus(true)" : "Focus(false)"); }
  void OnApplicationPause(bool paused) override { note(paused ? "Pause(true)" : "Pause(false)"); }
  void OnApplicationQuit() override { note("Quit"); }

 private:
  void note(const char* hook) { journal_->push_back(label_ + "." + hook); }
  // Borrowed, not owned: it must stay alive until the last OnDisable and OnDestroy, which may come
  // as late as world teardown.
  std::vector<std::string>* journal_;
  std::string label_;
};

}  // namespace enginetest
