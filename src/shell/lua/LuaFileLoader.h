#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The module loader of the Lua environment: every module is a script file listed in the current
// checklist under the MD5 key of its normalised name, stored scrambled in the application package or in
// persistent storage, and descrambled as it is read. Nothing is cached. Main thread only.
class LuaFileLoader {
 public:
  // Persistent storage joined with "scripts"; the package's "scripts" folder with forward slashes.
  static std::string persistantFolder();
  static std::string streamBaseFolder();

  // The checklist's script name of a module: points become slashes, all lower case, slashes become "+",
  // then the MD5 of that text. "ui.main", "UI/Main" and "ui+main" share one key.
  static std::string ScriptKey(std::string_view moduleName);

  // The module's bytes; nothing when the checklist does not list it (or no checklist is current) or its
  // persistent file is missing, so that Lua's other searchers run. A listed file that is there but
  // cannot be read throws std::runtime_error, which require raises as a Lua error.
  static std::optional<std::string> Load(const std::string& fn);

  // XORs every byte with the repeating 7-byte script key, in place; scrambling and descrambling are
  // the same step.
  static std::string& D(std::string& data_bytes);
  // The same step with any key (the content build scrambles with the build's key through it).
  static void Scramble(std::string& bytes, std::string_view key);

  // The plain file `fn` + ".lua" in `dir`, not descrambled; nothing when there is none.
  static std::optional<std::string> LoadFrom(const std::string& dir, const std::string& fn);
};

}  // namespace shell
