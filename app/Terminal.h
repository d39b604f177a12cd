#pragma once

namespace gameshell {

// Whether a person sits at the shell's standard streams: content asks its questions on the terminal
// only when someone can answer them, and redraws progress in place only where it is seen.
class Terminal {
 public:
  static bool inputIsTerminal();
  static bool outputIsTerminal();
};

}  // namespace gameshell
