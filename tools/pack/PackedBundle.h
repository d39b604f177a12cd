#pragma once

#include <set>
#include <string>

#include "pack/PackedFile.h"

namespace pack {

// A bundle as it ships: its stored file and the bundles it needs.
struct PackedBundle {
  PackedFile file;
  std::set<std::string> dependencies;
};

}  // namespace pack
