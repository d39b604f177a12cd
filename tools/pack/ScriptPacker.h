#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pack/PackError.h"
#include "pack/PackedFile.h"
#include "pack/SourceTree.h"

namespace pack {

// A Lua module as it ships: its name, and its stored file named by the module's key.
struct PackedScript {
  std::string moduleName;
  std::string sourceFile;
  PackedFile file;
};

// Turns the files of lua/ into script files: each must compile as Lua source, is named by the key the
// shell's loader computes from the module name, and is scrambled with the script key.
class ScriptPacker {
 public:
  // "ui/main.lua" -> "ui.main".
  static std::string ModuleName(std::string_view relativePath);
  // The checklist name of a module: MD5 of the name with "." and "/" made "+", lower-cased.
  static std::string ScriptKey(std::string_view moduleName);
  // XOR with the repeating key; its own inverse.
  static void Scramble(std::string& bytes, std::string_view key);

  // Every ".lua" file of the list (others are not scripts and are left alone), ordered by key. Files that
  // do not compile, and two files with one key ("UI/Main.lua" and "ui/main.lua"), are errors.
  static std::vector<PackedScript> Pack(const std::vector<SourceTree::Entry>& files, std::string_view key,
                                        std::vector<PackError>& errors);
};

}  // namespace pack
