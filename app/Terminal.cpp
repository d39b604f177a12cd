/*
 * Each query asks isatty about its descriptor afresh; nothing is cached.
 */
#include "Terminal.h"

#include <unistd.h>

namespace gameshell {

bool Terminal::inputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool Terminal::outputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

}  // namespace gameshell
