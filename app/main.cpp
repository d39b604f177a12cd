// gameshell: run the shell, build content, serve a server tree, run the demo.
#include <CLI/CLI.hpp>

#include "commands.h"
#include "lua_app.h"
#include "platform/ui/UiComponents.h"
#include "shell/core/MyAppInfo.h"

int main(int argc, char** argv) {
  CLI::App app{"gameshell: the native shell of a Lua mobile game"};
  app.require_subcommand(1);
  gameshell::addRunCommand(app);
  gameshell::addPackCommand(app);
  gameshell::addServeCommand(app);
  gameshell::addDemoCommand(app);
  gameshell::addGameServerCommand(app);
  gameshell::addApiCommand(app);
  gameshell::addNewCommand(app);
  gameshell::registerAppClasses();
  ui::registerUiComponents();
  app.set_version_flag("--version", "gameshell " + shell::MyAppInfo::buildAppVersion());
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and --version end well; every usage error ends with status 1, whatever CLI11 numbers it.
    const int status = app.exit(e);
    return status == 0 ? 0 : 1;
  }
  return gameshell::exitStatus();
}
