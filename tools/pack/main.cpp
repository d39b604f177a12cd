// packtool SRC OUT: packs a content project into OUT/package and OUT/server.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "pack/PackContent.h"

int main(int argc, char** argv) {
  CLI::App app{"Packs a content project (content.json, lua/, assets/) into OUT/package and OUT/server."};
  std::string src;
  std::string out;
  app.add_option("SRC", src, "content project folder")->required();
  app.add_option("OUT", out, "output folder")->required();
  CLI11_PARSE(app, argc, argv);

  pack::PackResult result = pack::packContent(src, out);
  for (const auto& error : result.errors) std::fprintf(stderr, "error: %s\n", error.ToString().c_str());
  if (!result.ok()) {
    std::fprintf(stderr, "packtool: %zu error(s); %s left unchanged\n", result.errors.size(), out.c_str());
    return 1;
  }
  std::printf("packed version %d: %zu bundles, %zu scripts, %zu scenes into %s\n", result.version,
              result.bundleCount, result.scriptCount, result.sceneCount, out.c_str());
  return 0;
}
