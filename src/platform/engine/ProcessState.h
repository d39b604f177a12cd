#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The one registry of process-wide state. Every static service that keeps state from one run to the
// next (registries, caches, singletons, settings) joins it with a function that puts the service back
// as a fresh process has it. The test world resets through it, so every test starts from the same
// state whether its binary runs one test per process or all of them in one.
//
// Resets run by stage: what the system keeps first (it may still use the platform while it lets go),
// then the platform's services, then the engine's objects, scenes and clocks last. Within a stage, in
// the reverse order of joining.
class ProcessState {
 public:
  enum class Stage { Shell, Platform, Engine };
  using Reset = void (*)();

  // Joins once per name (joining again replaces the function). Returns true, so that a service can join
  // from the initialiser of a namespace-scope constant in its own source file.
  static bool join(std::string_view name, Stage stage, Reset reset);
  static void resetAll();
  // The names that joined, in the order resetAll runs them.
  static std::vector<std::string> members();
};

}  // namespace engine
