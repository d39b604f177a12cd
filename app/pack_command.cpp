/*
 * Takes two folder paths from the command line and passes them to pack::packAndReport, whose
 * result becomes the exit status.
 */
#include <memory>
#include <string>

#include "commands.h"
#include "pack/PackCommand.h"

namespace gameshell {

void addPackCommand(CLI::App& app) {
  // Shared with the callback because parsing fills the pair after this function returns.
  auto paths = std::make_shared<std::pair<std::string, std::string>>();
  auto* pack = app.add_subcommand("pack", "Build a content project into OUT/package and OUT/server");
  pack->add_option("SRC", paths->first, "Content project folder (content.json, lua/, assets/)")->required();
  pack->add_option("OUT", paths->second, "Output folder")->required();
  pack->callback([paths] { setExitStatus(pack::packAndReport(paths->first, paths->second)); });
}

}  // namespace gameshell
