#include "commands.h"

namespace gameshell {
namespace {
int status = 0;
}
int exitStatus() { return status; }
void setExitStatus(int s) { status = s; }
}  // namespace gameshell
