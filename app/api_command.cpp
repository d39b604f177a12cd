/*
 * Adds the `api` command, which prepares a Lua environment and prints a reference of its globals
 * on standard output. Classes and notes are registered first, then the environment is created and
 * its globals are filled in and listed. A failure goes to standard error and sets exit status 1,
 * before anything is printed.
 */
#include <cstdio>
#include <memory>

#include "commands.h"
#include "platform/luavm/ApiReference.h"
#include "platform/luavm/Env.h"
#include "shell/boot/Game.h"
#include "shell/boot/LuaApiNotes.h"
#include "shell/boot/LuaClasses.h"

namespace gameshell {

void addApiCommand(CLI::App& app) {
  auto markdown = std::make_shared<bool>(false);
  auto* api = app.add_subcommand("api", "Print every class, member and global that Lua content can reach");
  api->add_flag("--markdown", *markdown, "Markdown, as docs/lua-api.md holds it");
  api->callback([markdown] {
    shell::registerLuaClasses();
    shell::describeLuaApiNotes();
    auto env = luavm::Env::create();
    if (!env) {
      std::fprintf(stderr, "api: the Lua environment could not be created\n");
      return setExitStatus(1);
    }
    if (auto error = shell::Game::prepareGlobals(*env, 0)) {
      std::fprintf(stderr, "api: %s\n", error->c_str());
      return setExitStatus(1);
    }
    std::vector<luavm::Global> globals = luavm::hostGlobals(*env);
    for (luavm::Global& g : globals) {
      // A global without an entry in globalNotes keeps the note it came with.
      if (auto note = shell::globalNotes().find(g.name); note != shell::globalNotes().end()) g.note = note->second;
    }
    const std::string text = luavm::apiReference(globals, *markdown);
    std::fwrite(text.data(), 1, text.size(), stdout);
  });
}

}  // namespace gameshell
