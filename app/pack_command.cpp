/*
 * Adds the `pack`, `keygen` and `sign` commands. Each one collects its arguments in storage shared
 * with its callback, which passes them to a function of the pack library and stores the returned
 * number as the exit status.
 */
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "pack/PackCommand.h"

namespace gameshell {

void addPackCommand(CLI::App& app) {
  struct Options {
    std::string src, out;
    // Stays empty unless --sign is given, so packAndReport can tell a pack without a key from one
    // with a key.
    std::optional<std::string> signKey;
  };
  auto options = std::make_shared<Options>();
  auto* pack = app.add_subcommand("pack", "Build a content project into OUT/package and OUT/server");
  // SRC is not checked here, unlike the key file, so a wrong folder is left for packAndReport to
  // deal with.
  pack->add_option("SRC", options->src, "Content project folder (content.json, lua/, assets/)")->required();
  pack->add_option("OUT", options->out, "Output folder")->required();
  pack->add_option_function<std::string>(
         "--sign", [options](const std::string& v) { options->signKey = v; },
         "Sign the gateway file and the server checklist with this Ed25519 private key (docs/signing.md)")
      ->check(CLI::ExistingFile);
  pack->callback([options] { setExitStatus(pack::packAndReport(options->src, options->out, options->signKey)); });

  auto keyOut = std::make_shared<std::string>();
  auto* keygen = app.add_subcommand("keygen", "Write a content signing key pair: OUT (private) and OUT.pub");
  keygen->add_option("OUT", *keyOut, "Private key file to create")->required();
  keygen->callback([keyOut] { setExitStatus(pack::keygenAndReport(*keyOut)); });

  // The first member is the private key file, the second the list of files to sign.
  auto signing = std::make_shared<std::pair<std::string, std::vector<std::string>>>();
  auto* sign = app.add_subcommand("sign", "Write FILE.sig beside served files the pack does not make (version.gw)");
  sign->add_option("--key", signing->first, "Ed25519 private key file")->required()->check(CLI::ExistingFile);
  sign->add_option("FILE", signing->second, "Files to sign")->required()->check(CLI::ExistingFile);
  sign->callback([signing] { setExitStatus(pack::signAndReport(signing->first, signing->second)); });
}

}  // namespace gameshell
