#pragma once

#include <CLI/CLI.hpp>

#include "shell/boot/ShellRun.h"

namespace gameshell {

// The options of how a run is seen and driven, shared by `run` and `demo`: --window, --size, --capture,
// --capture-every, --audio-out, --input, --render-threads and --full-redraw, stored into `options` (which must
// outlive the command line).
void addPresentationOptions(CLI::App& command, shell::RunOptions& options);

}  // namespace gameshell
