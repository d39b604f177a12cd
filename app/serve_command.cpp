/*
 * Serves a folder over HTTP, logging each request on standard output, until SIGINT or SIGTERM
 * arrives. A failed start prints the reason and sets exit status 1.
 */
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "serve/ContentServer.h"

namespace gameshell {

void addServeCommand(CLI::App& app) {
  // The pair holds the folder and the port; 8080 is what capture_default_str shows in the help.
  auto options = std::make_shared<std::pair<std::string, int>>("", 8080);
  auto* serve = app.add_subcommand("serve", "Serve a server tree (OUT/server of gameshell pack) on 127.0.0.1");
  serve->add_option("DIR", options->first, "Server tree folder")->required()->check(CLI::ExistingDirectory);
  serve->add_option("--port", options->second, "Port (0: any free port)")->capture_default_str()->check(CLI::Range(0, 65535));
  serve->callback([options] {
    serve::ContentServer server(options->first);
    server.setRequestLog([](const std::string& method, const std::string& path, int status) {
      std::printf("%s %s %d\n", method.c_str(), path.c_str(), status);
      // Flushed per request, so the log can be followed live through a pipe.
      std::fflush(stdout);
    });
    std::string error;
    if (!server.start(options->second, &error)) {
      std::fprintf(stderr, "serve: %s\n", error.c_str());
      setExitStatus(1);
      return;
    }
    // The URL comes from the started server, so it names the real port even after --port 0.
    std::printf("serving %s at %s (Ctrl-C stops)\n", options->first.c_str(), server.url().c_str());
    std::fflush(stdout);
    waitForStopSignal();
    server.stop();
  });
}

}  // namespace gameshell
