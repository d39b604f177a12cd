#pragma once

#include <string>

namespace pack {

// One problem found while packing, with the file it concerns.
struct PackError {
  std::string file;
  std::string message;

  // "<file>: <message>"
  std::string ToString() const { return file + ": " + message; }
};

}  // namespace pack
