#pragma once

#include <CLI/CLI.hpp>

namespace gameshell {

// Each command registers its subcommand and options; its callback stores the process exit status.
void addRunCommand(CLI::App& app);
void addPackCommand(CLI::App& app);
void addServeCommand(CLI::App& app);
void addDemoCommand(CLI::App& app);
void addGameServerCommand(CLI::App& app);
int exitStatus();
void setExitStatus(int status);

}  // namespace gameshell
