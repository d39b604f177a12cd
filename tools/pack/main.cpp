// packtool SRC OUT: packs a content project into OUT/package and OUT/server.
#include <CLI/CLI.hpp>

#include "pack/PackCommand.h"

int main(int argc, char** argv) {
  CLI::App app{"Packs a content project (content.json, lua/, assets/) into OUT/package and OUT/server."};
  std::string src;
  std::string out;
  app.add_option("SRC", src, "content project folder")->required();
  app.add_option("OUT", out, "output folder")->required();
  CLI11_PARSE(app, argc, argv);
  return pack::packAndReport(src, out);
}
