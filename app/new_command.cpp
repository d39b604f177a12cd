/*
 * Adds the `new` command, which has writeProject fill the given folder and then prints the command
 * that runs the project, or prints the error and sets exit status 1.
 */
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "new/ProjectTemplate.h"

namespace gameshell {

void addNewCommand(CLI::App& app) {
  auto dir = std::make_shared<std::string>();
  auto* command = app.add_subcommand("new", "Write a new content project that updates, restarts and shows a screen");
  command->add_option("DIR", *dir, "Folder of the new project (must not exist, or be empty)")->required();
  // The callback shares ownership of dir because it runs after this function has returned.
  command->callback([dir] {
    std::string error;
    if (!newproject::writeProject(*dir, error)) {
      std::fprintf(stderr, "new: %s\n", error.c_str());
      return setExitStatus(1);
    }
    std::printf("new: wrote a content project into %s; run it with: gameshell run --content %s\n", dir->c_str(),
                dir->c_str());
  });
}

}  // namespace gameshell
