/*
 * Holds the process-wide exit status, 0 until a command sets another, and the flag that ends the
 * wait for a stop signal.
 */
#include <unistd.h>

#include <csignal>

#include "commands.h"

namespace gameshell {
namespace {
int status = 0;
// A volatile sig_atomic_t is a type that a signal handler may write to.
volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }
}  // namespace
int exitStatus() { return status; }
void setExitStatus(int s) { status = s; }

void waitForStopSignal() {
  std::signal(SIGINT, requestStop);
  std::signal(SIGTERM, requestStop);
  while (!stopRequested) ::pause();
}
}  // namespace gameshell
