// `gameshell gameserver` as a developer runs it: a child process on a free port, in the clear or with
// TLS, answering the protocol's hello, and ending cleanly on SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "networkdll.h"
#include "networkdll/NetworkClient.h"
#include "networkdll/SelfSignedCertificate.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

class GameServerCommand : public ::testing::Test {
 protected:
  // Starts the command; the port it printed, or 0.
  int start(std::vector<std::string> args) {
    args.insert(args.begin(), {GS_GAMESHELL, "gameserver", "--port", "0"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The child's standard output goes to a file that the loop below polls; truncating it keeps a
    // port printed by an earlier run from being found.
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool spawned = ::posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    if (!spawned) return 0;
    const std::regex listening("listening on port (\\d+)");
    // 1000 rounds with 10 ms of sleep give the command about 10 s to print its port.
    for (int i = 0; i < 1000; ++i) {
      std::ifstream file(out);
      std::stringstream text;
      text << file.rdbuf();
      std::smatch match;
      const std::string printed = text.str();
      if (std::regex_search(printed, match, listening)) return std::stoi(match[1]);
      int status = 0;
      // WNOHANG only looks: a command that ended without printing a port is noticed at once
      // instead of after the time-out. It is reaped here, so pid goes back to -1 and TearDown does
      // not signal a number that is no longer the child's.
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid = -1;
        return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // After a time-out pid stays set, so TearDown still stops the child.
    return 0;
  }
  // Stops the command; its exit status.
  int stop() {
    int status = 0;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void TearDown() override {
    // Covers tests that never call stop() or leave early through a failed ASSERT.
    if (pid > 0) stop();
  }

  testsupport::TempDir dir;
  // Built from dir, so it must be declared after it.
  const std::string out = dir / "stdout";
  pid_t pid = -1;
  int exitStatus = -1;  // of a command that ended by itself
  testsupport::NetworkClient client;
};

TEST_F(GameServerCommand, ServesThePlainProtocolAndStopsOnSigterm) {
  const int port = start({});
  ASSERT_GT(port, 0);
  // This test connects over IPv6 and the TLS test over IPv4, so between them both loopback
  // addresses are used.
  ASSERT_TRUE(client.connect("::1", port));
  ASSERT_TRUE(client.waitFor(NETWORKDLL_CONNECTED)) << client.describe();
  // The server is stopped while the client is still connected, so the disconnect awaited next
  // comes from the server's end.
  EXPECT_EQ(stop(), 0);
  EXPECT_TRUE(client.waitFor(NETWORKDLL_DISCONNECTED)) << client.describe();
}

TEST_F(GameServerCommand, ServesTlsWithTheGivenCertificate) {
  testsupport::SelfSignedCertificate certificate(dir.path());
  const int port = start({"--tls", certificate.certificateFile, certificate.keyFile});
  ASSERT_GT(port, 0);
  CConnectionMgr_initCrypto(("sha256//" + certificate.pin).c_str());
  ASSERT_TRUE(client.connect("127.0.0.1", port, true));
  ASSERT_TRUE(client.waitFor(NETWORKDLL_CONNECTED)) << client.describe();
  EXPECT_NE(client.find(NETWORKDLL_CONNECTED)->msg.find("TLS 1.3"), std::string::npos);
}

TEST_F(GameServerCommand, AKeyThatDoesNotMatchTheCertificateIsAnError) {
  testsupport::SelfSignedCertificate one(dir.path());
  testsupport::TempDir other;
  testsupport::SelfSignedCertificate two(other.path());
  // Port 0 alone could also mean a time-out or a death by signal, but those leave exitStatus at
  // -1; 1 shows that the command ended by itself with an error.
  EXPECT_EQ(start({"--tls", one.certificateFile, two.keyFile}), 0);
  EXPECT_EQ(exitStatus, 1);
}

}  // namespace
