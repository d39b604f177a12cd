#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/PackError.h"

namespace pack {

// What a pack run produced: every error it found (nothing is written when there is one) and, on success,
// what the trees hold.
struct PackResult {
  std::vector<PackError> errors;
  std::int32_t version = 0;
  std::size_t bundleCount = 0;  // Mod bundles included
  std::size_t scriptCount = 0;
  std::size_t sceneCount = 0;

  bool ok() const { return errors.empty(); }
};

}  // namespace pack
