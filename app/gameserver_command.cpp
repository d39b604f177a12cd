/*
 * Starts a game server from the command line options and then blocks its callback until SIGINT or
 * SIGTERM arrives. A failed start prints the reason and sets exit status 1.
 */
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "gameserver/GameServer.h"

namespace gameshell {

void addGameServerCommand(CLI::App& app) {
  struct Options {
    gameserver::GameServer::Options server;
    std::vector<std::string> tls;
  };
  auto options = std::make_shared<Options>();
  // Set before the option is added, since capture_default_str records the value the field holds at
  // that moment for the help text.
  options->server.port = 7000;
  auto* command = app.add_subcommand("gameserver", "Run the development game server (login, echo, chat, pushes)");
  command->add_option("--port", options->server.port, "Port (0: any free port)")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  command->add_option("--host", options->server.host, "Address to listen on (default: 127.0.0.1 and ::1)");
  // expected(2) makes the option take exactly two files, so the vector holds none or both, the
  // certificate chain first and the key second.
  command->add_option("--tls", options->tls, "Serve TLS 1.3 with this PEM certificate chain and key")
      ->expected(2)
      ->check(CLI::ExistingFile);
  command->add_option("--heartbeat", options->server.heartbeatMs, "Heartbeat interval told to clients, ms (0: none)")
      ->capture_default_str();
  command->callback([options] {
    if (options->tls.size() == 2) {
      options->server.tlsCertificate = options->tls[0];
      options->server.tlsKey = options->tls[1];
    }
    gameserver::GameServer server;
    std::string error;
    if (!server.start(options->server, &error)) {
      std::fprintf(stderr, "gameserver: %s\n", error.c_str());
      setExitStatus(1);
      return;
    }
    // The server is asked for its port because --port 0 leaves the choice to the system.
    std::printf("gameserver: listening on port %d%s (Ctrl-C stops)\n", server.port(),
                options->server.tlsCertificate ? " with TLS 1.3" : "");
    std::fflush(stdout);
    waitForStopSignal();
    server.stop();
  });
}

}  // namespace gameshell
