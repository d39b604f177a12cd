// gameshell: run the shell, build content, serve a server tree, run the demo.
#include <CLI/CLI.hpp>

#include "commands.h"
#include "lua_app.h"
#include "platform/ui/UiComponents.h"

int main(int argc, char** argv) {
  CLI::App app{"gameshell: the native shell of a Lua mobile game"};
  app.require_subcommand(1);
  gameshell::addRunCommand(app);
  gameshell::addPackCommand(app);
  gameshell::addServeCommand(app);
  gameshell::addDemoCommand(app);
  gameshell::addGameServerCommand(app);
  gameshell::addApiCommand(app);
  gameshell::registerAppClasses();
  ui::registerUiComponents();
  CLI11_PARSE(app, argc, argv);
  return gameshell::exitStatus();
}
