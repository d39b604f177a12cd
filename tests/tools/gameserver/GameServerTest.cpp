// The game server facing clients that do not speak the protocol: it lets them go and serves the others.
#include "gameserver/GameServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wire/Frame.h"
#include "wire/Message.h"

namespace {

// A blocking loopback client with a read time-out.
class RawClient {
 public:
  explicit RawClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  ~RawClient() { ::close(fd_); }
  // MSG_NOSIGNAL keeps a connection the server has already closed from killing the test with
  // SIGPIPE.
  void send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  void send(const std::vector<uint8_t>& bytes) { send(std::string(bytes.begin(), bytes.end())); }
  // Whether the server closed the connection within 10 s (reading and dropping what it sent first).
  bool closedByServer() {
    char buffer[4096];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) return false;
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      // 0 is an orderly close and a negative result an error such as a reset, which TCP may send
      // when a server closes with unread input; both count as closed.
      if (got <= 0) return true;
    }
  }
  // The next frame's body, or empty after 10 s.
  std::vector<uint8_t> frame() {
    // A frame is a four-byte length, which does not count itself, followed by that many bytes of
    // body.
    uint8_t header[4];
    if (!read(header, 4)) return {};
    std::vector<uint8_t> body(netwire::getU32(header));
    if (!read(body.data(), body.size())) return {};
    return body;
  }

 private:
  bool read(uint8_t* into, size_t size) {
    // recv() may return less than was asked for, so it repeats until the full size is there. A
    // size of 0 succeeds without reading.
    while (size > 0) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) return false;
      const ssize_t got = ::recv(fd_, into, size, 0);
      if (got <= 0) return false;
      into += got;
      size -= static_cast<size_t>(got);
    }
    return true;
  }
  int fd_ = -1;
};

std::string bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST(GameServer, ClientsThatDoNotSpeakTheProtocolAreLetGoAndOthersAreStillServed) {
  gameserver::GameServer server;
  std::string error;
  ASSERT_TRUE(server.start(gameserver::GameServer::Options(), &error)) << error;
  const std::string hello = bytes(netwire::clientHello());
  struct Case {
    const char* name;
    std::string sent;
  };
  // The explicit lengths are needed because the literals contain zero bytes, at which a plain C
  // string would end. The first four bytes are the frame's length, high byte first: "\0\0\0\x06"
  // is followed by 6 bytes, 10 in all. In the string case, the text claims 9 bytes where only one
  // is left.
  const Case cases[] = {
      {"a message before the hello", std::string("\0\0\0\x06\x02\x01\0\0\0\x02", 10)},
      {"a 4 GB length", hello + std::string("\xff\xff\xff\xff", 4)},
      {"a hello of another protocol", std::string("\0\0\0\x07\x01XXXX\0\x01", 11)},
      {"a structure left open", hello + std::string("\0\0\0\x02\x02\x09", 6)},
      {"a string past its message", hello + std::string("\0\0\0\x07\x02\x08\0\0\0\x09x", 11)},
      {"garbage after the hello", hello + std::string("\0\0\0\x01\x63", 5)},
  };
  for (const Case& c : cases) {
    RawClient bad(server.port());
    bad.send(c.sent);
    EXPECT_TRUE(bad.closedByServer()) << c.name;
  }

  // Uses the same server that has just dropped all the clients above, which shows that it still
  // serves.
  RawClient good(server.port());
  good.send(hello);
  uint32_t heartbeat = 0;
  ASSERT_TRUE(netwire::parseServerHello(good.frame(), heartbeat));
  EXPECT_EQ(heartbeat, 5000u);
  netwire::MessageWriter request;
  request.writeInt32(static_cast<int32_t>(gameserver::Command::Login));
  // The empty user name is what draws the refusal checked at the end, so a complete exchange is
  // tested without a valid login.
  request.writeString("");
  auto frame = request.finish();
  good.send(std::vector<uint8_t>(frame.begin(), frame.end()));
  auto reply = good.frame();
  ASSERT_FALSE(reply.empty());
  // The reader starts after the body's first byte; the assertion above makes sure that there is
  // one to skip.
  netwire::MessageReader in(std::span<const uint8_t>(reply).subspan(1));
  EXPECT_EQ(in.readInt32(), static_cast<int32_t>(gameserver::Command::Login));
  EXPECT_EQ(in.readInt32(), gameserver::Refused);
  EXPECT_EQ(in.readString(), "a user name is needed");
}

}  // namespace
