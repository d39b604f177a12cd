// The game server facing clients that do not speak the protocol: it lets them go and serves the others.
#include "gameserver/GameServer.h"

#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "wire/Frame.h"
#include "wire/Message.h"

namespace {

// A request: the command and a string.
std::vector<uint8_t> requestFrame(gameserver::Command command, const std::string& text) {
  netwire::MessageWriter out;
  out.writeInt32(static_cast<int32_t>(command));
  out.writeString(text);
  auto frame = out.finish();
  return {frame.begin(), frame.end()};
}

// A blocking loopback client with a read time-out; `receiveBuffer` > 0 makes it a slow reader's socket.
class RawClient {
 public:
  explicit RawClient(int port, int receiveBuffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  ~RawClient() { ::close(fd_); }
  void send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  void send(const std::vector<uint8_t>& bytes) { send(std::string(bytes.begin(), bytes.end())); }
  // Sends all of `bytes`; false once the server closed the connection.
  bool sendAll(std::span<const uint8_t> bytes) {
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t sent = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (sent <= 0) return false;
      at += static_cast<size_t>(sent);
    }
    return true;
  }
  void setNonBlocking() { ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK); }
  int fd() const { return fd_; }
  // Sends the hello and takes the server's.
  bool greet() {
    send(netwire::clientHello());
    uint32_t heartbeat = 0;
    return netwire::parseServerHello(frame(), heartbeat);
  }
  // Sends a request: the command and a string; the reply's values after its command and status.
  void request(gameserver::Command command, const std::string& text) { sendAll(requestFrame(command, text)); }
  bool joined(const std::string& user, const std::string& room) {
    request(gameserver::Command::Login, user);
    const bool login = status(frame()) == gameserver::Ok;
    request(gameserver::Command::JoinChat, room);
    return login && status(frame()) == gameserver::Ok;
  }
  static int32_t status(const std::vector<uint8_t>& reply) {
    if (reply.empty()) return -1;
    netwire::MessageReader in(std::span<const uint8_t>(reply).subspan(1));
    in.readInt32();
    return in.readInt32();
  }
  // Whether the server closed the connection within 10 s (reading and dropping what it sent first).
  bool closedByServer() {
    char buffer[4096];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) return false;
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) return true;
    }
  }
  // The next frame's body, or empty after 10 s.
  std::vector<uint8_t> frame() {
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

std::vector<uint8_t> echoFrame(const std::string& text) { return requestFrame(gameserver::Command::Echo, text); }
std::vector<uint8_t> chatLine(const std::string& text) { return requestFrame(gameserver::Command::Chat, text); }

// One client's burst of requests does not keep the others waiting until it is all handled: the order in
// which a room hears its lines shows whose requests the server handled first.
TEST(GameServer, AClientThatFloodsRequestsIsServedInTurnsWithTheOthers) {
  gameserver::GameServer server;
  std::string error;
  ASSERT_TRUE(server.start(gameserver::GameServer::Options(), &error)) << error;
  std::vector<std::unique_ptr<RawClient>> audience;  // makes every line cost the server some work
  for (int i = 0; i < 50; ++i) {
    audience.push_back(std::make_unique<RawClient>(server.port()));
    ASSERT_TRUE(audience.back()->greet() && audience.back()->joined("listener" + std::to_string(i), "room"));
  }
  RawClient flooder(server.port()), other(server.port());
  ASSERT_TRUE(flooder.greet() && flooder.joined("flooder", "room"));
  ASSERT_TRUE(other.greet() && other.joined("other", "room"));
  const int lines = 4000;
  std::vector<uint8_t> burst;
  for (int i = 0; i < lines; ++i) {
    auto frame = chatLine("flood line");
    burst.insert(burst.end(), frame.begin(), frame.end());
  }
  ASSERT_TRUE(flooder.sendAll(burst));
  ASSERT_TRUE(other.sendAll(chatLine("my turn")));
  int heardBefore = 0;
  for (;;) {
    const auto got = other.frame();
    ASSERT_FALSE(got.empty()) << "after " << heardBefore << " lines";
    netwire::MessageReader in(std::span<const uint8_t>(got).subspan(1));
    in.readInt32();
    in.readString();
    in.readString();
    if (in.readString() == "my turn") break;
    ++heardBefore;
  }
  EXPECT_LT(heardBefore, lines / 2) << "the other client's line waited for the whole burst";
}

// Clients that do not read what they are sent, whether their own replies or broadcasts from others, are
// dropped once the server's memory across connections passes its cap; readers get everything.
TEST(GameServer, ClientsThatDoNotReadAreDroppedOnceMemoryAcrossConnectionsPassesTheCap) {
  gameserver::GameServer server;
  gameserver::GameServer::Options options;
  options.maxQueuedBytes = 8u << 20;
  std::string error;
  ASSERT_TRUE(server.start(options, &error)) << error;
  const std::string line(60 * 1024, 'b');

  RawClient reader(server.port()), broadcaster(server.port());
  ASSERT_TRUE(reader.greet() && reader.joined("reader", "room"));
  ASSERT_TRUE(broadcaster.greet() && broadcaster.joined("broadcaster", "room"));
  std::vector<std::unique_ptr<RawClient>> deaf;  // they never read after joining
  for (int i = 0; i < 4; ++i) {
    deaf.push_back(std::make_unique<RawClient>(server.port(), 4096));
    ASSERT_TRUE(deaf.back()->greet() && deaf.back()->joined("deaf" + std::to_string(i), i < 2 ? "room" : "elsewhere"));
  }
  // Two deaf members of the room get broadcasts; the other two send echoes of their own.
  std::vector<std::thread> echoes;
  for (int i = 2; i < 4; ++i)
    echoes.emplace_back([&, i] {
      const auto frame = echoFrame(line);
      for (int n = 0; n < 400 && deaf[i]->sendAll(frame); ++n) {
      }
    });
  const int lines = 400;  // 24 MB to every member of the room
  std::atomic<int> heard{0};
  std::thread listen([&] {
    for (int n = 0; n < lines; ++n) {
      const auto got = reader.frame();
      if (got.empty()) return;
      netwire::MessageReader in(std::span<const uint8_t>(got).subspan(1));
      in.readInt32();
      in.readString();
      in.readString();
      if (in.readString().size() == line.size()) ++heard;
    }
  });
  std::thread drain([&] {  // the broadcaster reads its own lines
    for (int n = 0; n < lines && !broadcaster.frame().empty(); ++n) {
    }
  });
  const auto chat = chatLine(line);
  for (int n = 0; n < lines; ++n) ASSERT_TRUE(broadcaster.sendAll(chat)) << n;
  listen.join();
  drain.join();
  for (auto& t : echoes) t.join();
  EXPECT_EQ(heard, lines);
  for (size_t i = 0; i < deaf.size(); ++i) EXPECT_TRUE(deaf[i]->closedByServer()) << "deaf client " << i;
  EXPECT_EQ(server.connections(), 2);
}

}  // namespace
