/*
 * Keeps one list of named reset functions, which services add to through join, and runs or lists
 * them in an order worked out afresh on each call.
 */
#include "platform/engine/ProcessState.h"

#include <algorithm>

namespace engine {
namespace {

struct Member {
  std::string name;
  ProcessState::Stage stage;
  ProcessState::Reset reset;
};

// Built on first use: services join from static initialisers, in whatever order the linker gives.
std::vector<Member>& members() {
  static std::vector<Member> all;
  return all;
}

// Reversing first and then sorting stably keeps later joiners ahead within a stage: A (Engine), B
// (Shell), C (Engine) becomes C, B, A and then B, C, A.
std::vector<Member> inOrder() {
  std::vector<Member> ordered(members().rbegin(), members().rend());
  std::stable_sort(ordered.begin(), ordered.end(), [](const Member& a, const Member& b) { return a.stage < b.stage; });
  return ordered;
}

}  // namespace

bool ProcessState::join(std::string_view name, Stage stage, Reset reset) {
  for (Member& m : engine::members()) {
    if (m.name == name) {
      // A repeated name keeps its original place in the joining order.
      m.stage = stage;
      m.reset = reset;
      return true;
    }
  }
  engine::members().push_back({std::string(name), stage, reset});
  return true;
}

void ProcessState::resetAll() {
  for (const Member& m : inOrder()) m.reset();
}

std::vector<std::string> ProcessState::members() {
  std::vector<std::string> names;
  for (const Member& m : inOrder()) names.push_back(m.name);
  return names;
}

}  // namespace engine
