/*
 * Lets scripts restart the game by binding one function, which forwards to
 * GameReloader::RestartGame.
 */
#include "shell/boot/lua_boot.h"

#include "platform/luavm/Class.h"
#include "shell/boot/GameReloader.h"

namespace shell {
namespace {

void restartGame(const std::optional<std::vector<std::string>>& ignore) { GameReloader::RestartGame(ignore); }

}  // namespace

void registerBootClasses() { luavm::Class<GameReloader>("GameReloader").function<&restartGame>("RestartGame"); }

}  // namespace shell
