// The network library against the real game server on loopback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "gameserver/GameServer.h"
#include "networkdll/FloodingServer.h"
#include "networkdll/NetworkClient.h"
#include "networkdll/SelfSignedCertificate.h"
#include "support/TempDir.h"
#include "wire/Message.h"

namespace {

using gameserver::Behaviour;
using gameserver::Command;
using gameserver::GameServer;
using testsupport::NetworkClient;

// Builds the string from the reported size instead of looking for a terminator, so zeros inside
// the text survive: "a\0b\0" comes back as 4 characters, not as "a".
std::string readString(void* msg) {
  int32_t size = -1;
  const char* bytes = NetMsg_readString(msg, &size);
  return std::string(bytes, static_cast<size_t>(size));
}

GameServer::Options behaving(Behaviour behaviour) {
  GameServer::Options options;
  options.behaviour = behaviour;
  return options;
}

GameServer::Options heartbeat(uint32_t ms) {
  GameServer::Options options;
  options.heartbeatMs = ms;
  return options;
}

// Runs a real server and the client library in one process. A test calls serve, then connected,
// then pairs of request and next, and reads the loaded answer through msg. Events come from a
// static list that grows over a test, so a test that connects more than once remembers the list's
// size first and searches from there.
class NetworkdllConnection : public ::testing::Test {
 protected:
  // Returns void because the ASSERT macros need it. Must come before connected, which asks the
  // server for its port.
  void serve(GameServer::Options options = {}) {
    std::string error;
    ASSERT_TRUE(server.start(options, &error)) << error;
  }
  // Waits for the CONNECTED event, because a true result from connect means only that the attempt
  // has started.
  void connected(const std::string& host = "127.0.0.1", bool tls = false, int type = NETWORKDLL_ANY_FAMILY) {
    ASSERT_TRUE(client.connect(host, server.port(), tls, type));
    ASSERT_TRUE(client.waitFor(NETWORKDLL_CONNECTED)) << client.describe();
  }
  // Sends a request: the command, then what `values` writes.
  template <class Values>
  void request(Command command, Values&& values) {
    // Starts the message afresh, so values from an earlier one can't get in front of the command.
    // Echo sends the command back ahead of the values, which is why the tests read one int before
    // their own data.
    NetMsg_createNewMessage(msg);
    NetMsg_writeInt(msg, static_cast<int32_t>(command));
    values();
    NetMsg_sendMsg(msg);
  }
  // Loads the next message; false when none came.
  bool next() {
    // Waiting leaves the message queued; loading it is what makes the read calls work on it.
    if (!client.waitForMessage()) return false;
    NetMsg_loadMsg(msg);
    return true;
  }
  // Asks the server to break the protocol on purpose: "drop", "trickle", "silent", or "raw" with
  // the bytes to send. Both strings go with their sizes, so the raw bytes may contain zeros.
  void misbehave(const std::string& mode, const std::string& bytes = {}) {
    request(Command::Misbehave, [&] {
      NetMsg_writeString(msg, mode.c_str(), static_cast<int32_t>(mode.size()));
      NetMsg_writeString(msg, bytes.data(), static_cast<int32_t>(bytes.size()));
    });
  }

  GameServer server;
  NetworkClient client;
  // The library's one message object, used for writing and for reading. The same pointer comes
  // from every getInstance call in these tests, and the library ignores other pointers.
  void* msg = NetMsg_getInstance();
};

TEST_F(NetworkdllConnection, EveryValueTypeAndNestedStructuresComeBackAsSent) {
  serve();
  connected();
  // The length 4 is given because a constructor from the bare literal would stop at the first
  // zero.
  const std::string withNul("a\0b\0", 4), big(1024 * 1024, 'x');
  request(Command::Echo, [&] {
    NetMsg_writeInt(msg, std::numeric_limits<int32_t>::min());
    NetMsg_writeUInt(msg, std::numeric_limits<uint32_t>::max());
    NetMsg_writeShort(msg, -32768);
    NetMsg_writeUShort(msg, 65535);
    NetMsg_writeFloat(msg, 1.5f);
    NetMsg_writeDouble(msg, -0.1);
    // Any non-zero value counts as true: the 7 written here is read back as 1.
    NetMsg_writeBoolean(msg, 7);
    NetMsg_beginStruct(msg);
    NetMsg_writeString(msg, "", 0);
    NetMsg_beginStruct(msg);
    NetMsg_writeString(msg, withNul.data(), 4);
    NetMsg_writeBoolean(msg, 0);
    NetMsg_endStruct(msg);
    NetMsg_endStruct(msg);
    NetMsg_writeString(msg, big.data(), static_cast<int32_t>(big.size()));
    NetMsg_writeDouble(msg, std::numeric_limits<double>::infinity());
  });
  const int32_t sent = NetMsg_getCurrentMsgSize(msg);
  EXPECT_EQ(sent, 0) << "a sent message starts over";

  ASSERT_TRUE(next()) << client.describe();
  // The long string alone takes 1024 * 1024 bytes, so the other values must push the size above
  // that.
  EXPECT_GT(NetMsg_getMsgSize(msg), 1024 * 1024);
  EXPECT_EQ(NetMsg_readInt(msg), static_cast<int32_t>(Command::Echo));
  EXPECT_EQ(NetMsg_readInt(msg), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(NetMsg_readUInt(msg), std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(NetMsg_readShort(msg), -32768);
  EXPECT_EQ(NetMsg_readUShort(msg), 65535u);
  // 1.5 is exact in binary, so the float can be compared with a double without a tolerance.
  EXPECT_EQ(NetMsg_readFloat(msg), 1.5);
  EXPECT_EQ(NetMsg_readDouble(msg), -0.1);
  EXPECT_EQ(NetMsg_readBoolean(msg), 1);
  NetMsg_beginStruct(msg);
  EXPECT_EQ(readString(msg), "");
  NetMsg_beginStruct(msg);
  EXPECT_EQ(readString(msg), withNul);
  EXPECT_EQ(NetMsg_readBoolean(msg), 0);
  NetMsg_endStruct(msg);
  NetMsg_endStruct(msg);
  EXPECT_EQ(readString(msg), big);
  EXPECT_TRUE(std::isinf(NetMsg_readDouble(msg)));
  NetMsg_releaseMsg(msg);
  EXPECT_EQ(NetMsg_getMsgSize(msg), 0);
  EXPECT_EQ(client.find(NETWORKDLL_MISUSE), nullptr) << client.describe();
  // Callbacks must come from inside update(), where the game expects them, and not from a send or
  // a read.
  for (const auto& e : NetworkClient::events()) EXPECT_TRUE(e.insideUpdate) << e.msg;
}

TEST_F(NetworkdllConnection, EndStructSkipsFieldsTheReaderDoesNotKnow) {
  serve();
  connected();
  request(Command::Echo, [&] {
    NetMsg_beginStruct(msg);
    NetMsg_writeInt(msg, 1);
    NetMsg_beginStruct(msg);
    // Size -1 makes the library measure the zero-terminated text itself.
    NetMsg_writeString(msg, "newer field", -1);
    NetMsg_endStruct(msg);
    NetMsg_endStruct(msg);
    NetMsg_writeInt(msg, 42);
  });
  ASSERT_TRUE(next());
  NetMsg_readInt(msg);
  NetMsg_beginStruct(msg);
  EXPECT_EQ(NetMsg_readInt(msg), 1);
  // The inner structure has not been entered. Ending the outer one must pass over it whole, its
  // end mark included, and leave the reader at 42.
  NetMsg_endStruct(msg);
  EXPECT_EQ(NetMsg_readInt(msg), 42);
}

TEST_F(NetworkdllConnection, AReadOfTheWrongTypeGivesZeroReadsNothingAndSaysSo) {
  serve();
  connected();
  // The string is the first value after the command, so the second readInt below meets it.
  request(Command::Echo, [&] { NetMsg_writeString(msg, "text", 4); });
  ASSERT_TRUE(next());
  NetMsg_readInt(msg);
  EXPECT_EQ(NetMsg_readInt(msg), 0);
  // The failed read did not move the position, so the string is still there to be read.
  EXPECT_EQ(readString(msg), "text");
  EXPECT_EQ(NetMsg_readInt(msg), 0);  // past the end
  // Misuse is noted when the read happens but reported as an event by the next update.
  client.update();
  const auto* misuse = client.find(NETWORKDLL_MISUSE);
  ASSERT_TRUE(misuse) << client.describe();
  // Two reads went wrong; the event looked at is the one for the wrong type, which came before the
  // read past the end.
  EXPECT_EQ(misuse->msg, "NetMsg_readInt: read a int where the message holds a string");
}

TEST_F(NetworkdllConnection, OtherPointersThanTheMessageObjectAreIgnored) {
  int notTheMessage = 0;
  NetMsg_writeInt(&notTheMessage, 1);
  NetMsg_createNewMessage(nullptr);
  EXPECT_EQ(NetMsg_readInt(&notTheMessage), 0);
  // Starts at 5 so that the 0 checked below must have been written by the call.
  int32_t size = 5;
  EXPECT_STREQ(NetMsg_readString(nullptr, &size), "");
  EXPECT_EQ(size, 0);
  EXPECT_EQ(notTheMessage, 0);
}

// Past the receive bound the library stops reading and the server waits in TCP: nothing is lost.
TEST_F(NetworkdllConnection, MessagesTheGameDoesNotLoadHoldTheReadingBackWithoutLoss) {
  serve();
  connected();
  // 40 messages of 1 MiB are more than the 32 MB the library takes in unloaded, so the bound is
  // reached.
  const int count = 40;
  const std::string megabyte(1024 * 1024, 'm');
  for (int i = 0; i < count; ++i)
    request(Command::Echo, [&] {
      NetMsg_writeInt(msg, i);
      NetMsg_writeString(msg, megabyte.data(), static_cast<int32_t>(megabyte.size()));
    });
  for (int i = 0; i < 2000; ++i) client.update();  // more than 32 MB would be read if nothing held it back
  for (int i = 0; i < count; ++i) {
    ASSERT_TRUE(next()) << i << "\n" << client.describe();
    // Skips the command. The int after it must count up from 0, which shows that order is kept as
    // well as number.
    NetMsg_readInt(msg);
    EXPECT_EQ(NetMsg_readInt(msg), i);
    int32_t size = 0;
    NetMsg_readString(msg, &size);
    EXPECT_EQ(size, static_cast<int32_t>(megabyte.size()));
  }
  EXPECT_EQ(client.find(NETWORKDLL_SEND_REJECTED), nullptr) << client.describe();
}

TEST_F(NetworkdllConnection, AMessageLargerThanAFrameMayBeIsRefusedAndTheConnectionGoesOn) {
  serve();
  connected();
  // The text alone is as long as a whole body may be. The command's 5 bytes and the string's own
  // type mark and length put the message over the limit.
  const std::string huge(netwire::kMaxBodySize, 'h');
  request(Command::Echo, [&] { NetMsg_writeString(msg, huge.data(), static_cast<int32_t>(huge.size())); });
  client.update();
  ASSERT_TRUE(client.find(NETWORKDLL_SEND_REJECTED)) << client.describe();
  request(Command::Echo, [&] { NetMsg_writeInt(msg, 3); });
  // The next answer must be the one with 3: the refused message left nothing behind in the stream.
  ASSERT_TRUE(next()) << client.describe();
  NetMsg_readInt(msg);
  EXPECT_EQ(NetMsg_readInt(msg), 3);
}

TEST_F(NetworkdllConnection, ClosingWithNoConnectionIsHarmlessAndSendingThenIsRefused) {
  CConnectionMgr_closeConnection();
  CConnectionMgr_closeConnection();
  client.update();
  // Neither close may report a disconnection, because there was no connection to end.
  EXPECT_TRUE(NetworkClient::events().empty());
  NetMsg_createNewMessage(msg);
  NetMsg_writeInt(msg, 1);
  NetMsg_sendMsg(msg);
  client.update();
  ASSERT_TRUE(client.find(NETWORKDLL_SEND_REJECTED)) << client.describe();
  EXPECT_FALSE(CConnectionMgr_hasPendingMsg());
}

// One way to name the loopback server: a host as the game would give it, and the address family
// allowed for it.
struct Target {
  const char* host;
  int type;
};

TEST_F(NetworkdllConnection, ConnectsOverIPv4AndIPv6ByAddressOrName) {
  serve();
  for (Target target : {Target{"127.0.0.1", NETWORKDLL_ANY_FAMILY}, Target{"::1", NETWORKDLL_IPV6},
                        Target{"[::1]", NETWORKDLL_ANY_FAMILY}, Target{"localhost", NETWORKDLL_IPV4}}) {
    // An earlier pass has already left a CONNECTED event in the list. Searching from here makes
    // sure the one found belongs to this connect.
    const size_t from = NetworkClient::events().size();
    ASSERT_TRUE(client.connect(target.host, server.port(), false, target.type)) << target.host;
    ASSERT_TRUE(client.waitFor(NETWORKDLL_CONNECTED, 10, from)) << target.host << "\n" << client.describe();
    request(Command::Echo, [&] { NetMsg_writeInt(msg, 5); });
    ASSERT_TRUE(next()) << target.host;
    NetMsg_readInt(msg);
    EXPECT_EQ(NetMsg_readInt(msg), 5) << target.host;
  }
}

TEST_F(NetworkdllConnection, AConnectThatCannotStartReturnsFalseAndSaysWhy) {
  struct Case {
    const char* host;
    int port, type;
    const char* why;
  };
  // Each case is wrong in one argument, and the connect must fail before it touches the network.
  for (Case c : {Case{"", 80, 0, "no server address"}, Case{"127.0.0.1", 0, 0, "port 0 is not between 1 and 65535"},
                 Case{"127.0.0.1", 80, 9, "unknown address family type 9"}}) {
    const size_t from = NetworkClient::events().size();
    EXPECT_FALSE(client.connect(c.host, c.port, false, c.type)) << c.why;
    // The false result comes at once, but the event with the reason is delivered by an update.
    client.update();
    const auto* failed = client.find(NETWORKDLL_CONNECT_FAILED, from);
    ASSERT_TRUE(failed) << c.why;
    EXPECT_NE(failed->msg.find(c.why), std::string::npos) << failed->msg;
  }
}

TEST_F(NetworkdllConnection, ARefusedConnectionFails) {
  serve();
  // Read while the server is running. After the stop nothing listens there, so the connect is
  // refused.
  const int port = server.port();
  server.stop();
  ASSERT_TRUE(client.connect("127.0.0.1", port, false, NETWORKDLL_IPV4));
  ASSERT_TRUE(client.waitFor(NETWORKDLL_CONNECT_FAILED)) << client.describe();
  EXPECT_EQ(client.find(NETWORKDLL_CONNECTED), nullptr);
}

TEST_F(NetworkdllConnection, AServerThatAcceptsAndNeverAnswersTimesOut) {
  serve(behaving(Behaviour::Silent));
  // The TCP connection does open; what never comes is the server's hello. The 200 ms limit
  // therefore has to cover the hello as well, not just the TCP connect.
  ASSERT_TRUE(client.connect("127.0.0.1", server.port(), false, NETWORKDLL_ANY_FAMILY, 200));
  ASSERT_TRUE(client.waitFor(NETWORKDLL_CONNECT_TIMEOUT)) << client.describe();
  EXPECT_NE(client.find(NETWORKDLL_CONNECT_TIMEOUT)->msg.find("within 200 ms"), std::string::npos);
  EXPECT_EQ(client.find(NETWORKDLL_CONNECTED), nullptr);
}

TEST_F(NetworkdllConnection, ReconnectsAfterTheServerDropsTheConnection) {
  serve();
  connected();
  EXPECT_FALSE(NetworkClient::events()[0].isReconnect);
  misbehave("drop");
  ASSERT_TRUE(client.waitFor(NETWORKDLL_DISCONNECTED)) << client.describe();
  // Taken after the disconnection, so the CONNECTED found below can't be the first one.
  const size_t from = NetworkClient::events().size();
  // Takes no host or port: the library goes back to the server of the last connect.
  CConnectionMgr_reconnectToServer(NETWORKDLL_ANY_FAMILY, 2000);
  ASSERT_TRUE(client.waitFor(NETWORKDLL_CONNECTED, 10, from)) << client.describe();
  EXPECT_TRUE(client.find(NETWORKDLL_CONNECTED, from)->isReconnect);
  request(Command::Echo, [&] { NetMsg_writeInt(msg, 9); });
  ASSERT_TRUE(next());
  NetMsg_readInt(msg);
  EXPECT_EQ(NetMsg_readInt(msg), 9);
  // The first connection and the reconnect make two.
  EXPECT_EQ(server.accepted(), 2);
}

TEST_F(NetworkdllConnection, MessagesArrivingOneByteAtATimeAreWhole) {
  serve();
  connected();
  // Sent before the echo request, so that the answer to that request is the one cut into single
  // bytes.
  misbehave("trickle");
  request(Command::Echo, [&] {
    NetMsg_writeString(msg, "one byte at a time", -1);
    NetMsg_writeInt(msg, 77);
  });
  ASSERT_TRUE(next()) << client.describe();
  NetMsg_readInt(msg);
  EXPECT_EQ(readString(msg), "one byte at a time");
  EXPECT_EQ(NetMsg_readInt(msg), 77);
}

TEST_F(NetworkdllConnection, ChatLinesReachEveryMemberAndPushesArrive) {
  serve();
  connected();
  // Reads the command and the result code and leaves the position after them, so the caller goes
  // on with whatever the answer carries, such as the welcome text after Login.
  auto expectOk = [&](Command command) {
    ASSERT_TRUE(next()) << client.describe();
    EXPECT_EQ(NetMsg_readInt(msg), static_cast<int32_t>(command));
    EXPECT_EQ(NetMsg_readInt(msg), gameserver::Ok);
  };
  request(Command::Login, [&] { NetMsg_writeString(msg, "ann", 3); });
  expectOk(Command::Login);
  EXPECT_EQ(readString(msg), "welcome ann");
  request(Command::JoinChat, [&] { NetMsg_writeString(msg, "lobby", 5); });
  expectOk(Command::JoinChat);
  // The sender is a member of the room too, so its own line comes back to it with the room and the
  // name in front.
  request(Command::Chat, [&] { NetMsg_writeString(msg, "hello all", 9); });
  ASSERT_TRUE(next());
  EXPECT_EQ(NetMsg_readInt(msg), static_cast<int32_t>(Command::Chat));
  EXPECT_EQ(readString(msg), "lobby");
  EXPECT_EQ(readString(msg), "ann");
  EXPECT_EQ(readString(msg), "hello all");

  // The first value is the number of pushes. The answer to the command comes before them, and they
  // are numbered from 1 to 3.
  request(Command::Push, [&] {
    NetMsg_writeInt(msg, 3);
    NetMsg_writeInt(msg, 5);
  });
  expectOk(Command::Push);
  for (int sequence = 1; sequence <= 3; ++sequence) {
    ASSERT_TRUE(next());
    EXPECT_EQ(NetMsg_readInt(msg), static_cast<int32_t>(Command::Push));
    EXPECT_EQ(NetMsg_readInt(msg), sequence);
  }
}

TEST_F(NetworkdllConnection, SilenceLongerThanThreeHeartbeatsEndsTheConnection) {
  // Three intervals of 100 ms are 0.3 s, which six updates of 0.05 s add up to.
  serve(heartbeat(100));
  connected();
  misbehave("silent");
  // dt is the time base: 0.05 s per update counts towards the three intervals whatever the clock says.
  ASSERT_TRUE(client.pumpUntil([&] { return client.find(NETWORKDLL_HEARTBEAT_TIMEOUT) != nullptr; }, 10, 0.05))
      << client.describe();
  // The connection was ended by the client, so it is reported as a heartbeat timeout and not as a
  // disconnection on top of it.
  EXPECT_EQ(client.find(NETWORKDLL_DISCONNECTED), nullptr) << client.describe();
}

TEST_F(NetworkdllConnection, PingsKeepAnAnsweringServerConnected) {
  serve(heartbeat(200));
  connected();
  // Real time and dt agree here, so only a server that stopped answering for 0.6 s could end it.
  for (int i = 0; i < 40; ++i) {
    // 40 passes of 0.02 s make 0.8 s, longer than the three 200 ms intervals, so the connection
    // outlasts the limit only if answers keep coming.
    client.update(0.02);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(client.find(NETWORKDLL_HEARTBEAT_TIMEOUT), nullptr) << client.describe();
  EXPECT_EQ(client.find(NETWORKDLL_DISCONNECTED), nullptr) << client.describe();
}

// Frames no server of this protocol sends: the library reports them and closes, holding nothing.
TEST_F(NetworkdllConnection, HostileFramesEndTheConnectionWithAnError) {
  using B = std::string;
  struct Case {
    const char* name;
    // Built with an explicit size, because most of these frames contain zeros that would end a
    // plain literal early.
    std::string bytes;
    // A part of the expected error text. It pins down which check caught the frame, since they all
    // end in the same event code.
    const char* says;
  };
  // The last case copies the bytes of the hello into its string before the temporary that holds
  // them is destroyed.
  const Case cases[] = {
      {"a 4 GB length", B("\xff\xff\xff\xff", 4), "more than the limit"},
      {"a negative length", B("\x80\x00\x00\x01\x02", 5), "more than the limit"},
      {"a zero length", B("\0\0\0\0", 4), "length 0"},
      {"garbage", B("\0\0\0\x03\x77\x01\x02", 7), "unknown kind"},
      {"a structure left open", B("\0\0\0\x02\x02\x09", 6), "a structure left open"},
      {"an end without a structure", B("\0\0\0\x02\x02\x0a", 6), "never began"},
      {"a string past its message", B("\0\0\0\x08\x02\x08\0\0\0\x64hi", 12), "sent a bad message: a string runs past the end of the message"},
      {"a string's length past its message", B("\0\0\0\x04\x02\x08\0\0", 8), "sent a bad message: a string's length runs past the end of the message"},
      {"a short value", B("\0\0\0\x03\x02\x01\x00", 7), "a value runs past"},
      {"a boolean of 2", B("\0\0\0\x03\x02\x07\x02", 7), "neither 0 nor 1"},
      {"deep nesting", B("\0\0\0\x29\x02", 5) + B(40, '\x09'), "nested deeper"},
      {"a second hello", B(reinterpret_cast<const char*>(netwire::serverHello(5000).data()), 15), "sent a second hello"},
  };
  serve();
  for (const Case& c : cases) {
    // The previous case ended with its connection closed, so each one connects again and looks
    // only at events from here on.
    const size_t from = NetworkClient::events().size();
    ASSERT_TRUE(client.connect("127.0.0.1", server.port()));
    ASSERT_TRUE(client.waitFor(NETWORKDLL_CONNECTED, 10, from)) << c.name;
    misbehave("raw", c.bytes);
    ASSERT_TRUE(client.waitFor(NETWORKDLL_PROTOCOL_ERROR, 10, from)) << c.name << "\n" << client.describe();
    EXPECT_NE(client.find(NETWORKDLL_PROTOCOL_ERROR, from)->msg.find(c.says), std::string::npos)
        << c.name << ": " << client.find(NETWORKDLL_PROTOCOL_ERROR, from)->msg;
    // A bad frame must not be handed to the game, not even the part that was readable.
    EXPECT_FALSE(CConnectionMgr_hasPendingMsg()) << c.name;
  }
}

TEST_F(NetworkdllConnection, AFrameCutShortByTheServerIsADisconnection) {
  serve();
  connected();
  // The length announces 100 bytes but one follows. That is a valid start of a frame, so the
  // client has to wait for the rest until the drop ends the connection.
  misbehave("raw", std::string("\0\0\0\x64\x02", 5));
  misbehave("drop");
  ASSERT_TRUE(client.waitFor(NETWORKDLL_DISCONNECTED)) << client.describe();
  EXPECT_FALSE(CConnectionMgr_hasPendingMsg());
}

// Adds a fresh self-signed certificate to the fixture, for tests that choose with initCrypto what
// the client trusts before it connects.
class NetworkdllTls : public NetworkdllConnection {
 protected:
  testsupport::TempDir dir;
  // Declared after dir because its files are written under that folder, which must exist by then.
  testsupport::SelfSignedCertificate certificate{dir.path()};
  void serveTls() {
    GameServer::Options options;
    options.tlsCertificate = certificate.certificateFile;
    options.tlsKey = certificate.keyFile;
    serve(options);
  }
};

TEST_F(NetworkdllTls, ThePinnedKeyIsTrustedAndMessagesFlow) {
  serveTls();
  // Pins are separated by semicolons and one match is enough: the first belongs to another key,
  // the second to this server.
  CConnectionMgr_initCrypto(("sha256//" + testsupport::SelfSignedCertificate::otherPin() + ";sha256//" + certificate.pin).c_str());
  connected("127.0.0.1", true);
  EXPECT_NE(client.find(NETWORKDLL_CONNECTED)->msg.find("TLS 1.3"), std::string::npos);
  // Longer than the 16 KiB a TLS record can carry, so the message has to be put together from many
  // records.
  const std::string big(300 * 1024, 'z');
  request(Command::Echo, [&] { NetMsg_writeString(msg, big.data(), static_cast<int32_t>(big.size())); });
  ASSERT_TRUE(next()) << client.describe();
  NetMsg_readInt(msg);
  EXPECT_EQ(readString(msg), big);
}

TEST_F(NetworkdllTls, AnotherKeyOrAnUnknownIssuerIsRefused) {
  serveTls();
  struct Case {
    std::string seed;
    const char* says;
  };
  // In the cafile case the issuer is accepted and the address is what fails: the certificate is
  // not valid for 127.0.0.1.
  for (const Case& c : {Case{"sha256//" + testsupport::SelfSignedCertificate::otherPin(), "not the pinned one"},
                        Case{"", "self-signed certificate"},
                        Case{"cafile:" + certificate.certificateFile, "IP address mismatch"}}) {
    const size_t from = NetworkClient::events().size();
    // Has to come before the connect, which uses the trust in force when it starts.
    CConnectionMgr_initCrypto(c.seed.c_str());
    // True even for a server that will be refused, because the handshake takes place in later
    // updates.
    ASSERT_TRUE(client.connect("127.0.0.1", server.port(), true));
    ASSERT_TRUE(client.waitFor(NETWORKDLL_TLS_FAILED, 10, from)) << c.seed << "\n" << client.describe();
    EXPECT_NE(client.find(NETWORKDLL_TLS_FAILED, from)->msg.find(c.says), std::string::npos)
        << client.find(NETWORKDLL_TLS_FAILED, from)->msg;
    EXPECT_EQ(client.find(NETWORKDLL_CONNECTED, from), nullptr);
  }
}

TEST_F(NetworkdllTls, TheCertificateAuthorityFileWithTheRightNameIsTrusted) {
  serveTls();
  CConnectionMgr_initCrypto(("cafile:" + certificate.certificateFile).c_str());
  connected("localhost", true, NETWORKDLL_IPV4);
}

TEST_F(NetworkdllTls, ASeedThatDoesNotParseStopsEncryptedConnects) {
  serveTls();
  CConnectionMgr_initCrypto("sha256//tooshort");
  // A seed that can't be read must not fall back to weaker checks: the connect is refused at once,
  // and the reason follows with the next update.
  EXPECT_FALSE(client.connect("127.0.0.1", server.port(), true));
  client.update();
  ASSERT_TRUE(client.find(NETWORKDLL_CONNECT_FAILED)) << client.describe();
  EXPECT_NE(client.find(NETWORKDLL_CONNECT_FAILED)->msg.find("not a base64 SHA-256"), std::string::npos);
}

// The session never opened, so it cannot be a disconnection.
TEST_F(NetworkdllTls, APlainClientOnATlsServerFailsToConnect) {
  serveTls();
  ASSERT_TRUE(client.connect("127.0.0.1", server.port(), false, NETWORKDLL_ANY_FAMILY, 1000));
  // Waits for any event and not for a particular code, so a wrong first event is caught by the
  // checks below instead of ending in a timeout.
  ASSERT_TRUE(client.pumpUntil([&] { return !NetworkClient::events().empty(); })) << client.describe();
  ASSERT_EQ(NetworkClient::events().size(), 1u) << client.describe();
  EXPECT_EQ(NetworkClient::events()[0].code, NETWORKDLL_CONNECT_FAILED) << client.describe();
  EXPECT_NE(NetworkClient::events()[0].msg.find("before its hello"), std::string::npos) << client.describe();
}

// The documented bounds of one update: frames handled and bytes read.
constexpr long kFramesPerUpdate = 4096;

// Lays copies of a frame end to end, so the server can send thousands of frames in one write.
std::vector<uint8_t> repeated(const std::vector<uint8_t>& frame, size_t times) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < times; ++i) bytes.insert(bytes.end(), frame.begin(), frame.end());
  return bytes;
}

// Asks the flooding server to start: any frame after the hello.
void startFlood(NetworkClient& client, int port) {
  ASSERT_TRUE(client.connect("127.0.0.1", port));
  ASSERT_TRUE(client.waitFor(NETWORKDLL_CONNECTED)) << client.describe();
  // There is no fixture in the flood tests, so the shared message object is fetched here.
  void* msg = NetMsg_getInstance();
  NetMsg_createNewMessage(msg);
  NetMsg_writeInt(msg, 1);
  NetMsg_sendMsg(msg);
}

// Empties the queue without calling update, so the count is exactly what earlier updates had taken
// in.
long loadAll() {
  long count = 0;
  while (CConnectionMgr_hasPendingMsg()) {
    NetMsg_loadMsg(NetMsg_getInstance());
    ++count;
  }
  return count;
}

TEST(NetworkdllFlood, EmptyMessagesAreTakenInBoundedUpdatesHeldBackWhileUnloadedAndNoneIsLost) {
  const long total = 1'000'000;  // 5 MB of frames, more than the received queue may hold unloaded
  // The length 1 counts the kind byte alone, so a frame is 5 bytes: four for the length and one
  // for the kind.
  std::vector<uint8_t> empty{0, 0, 0, 1, static_cast<uint8_t>(netwire::FrameKind::Message)};
  // A block of 10,000 frames sent 100 times makes the total of 1,000,000.
  testsupport::FloodingServer server(repeated(empty, 10'000), total / 10'000);
  NetworkClient client;
  startFlood(client, server.port());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the socket fill
  // A single update with plenty waiting, so the number loaded next shows the bound of one update.
  client.update();
  const long first = loadAll();
  EXPECT_GT(first, 0);
  EXPECT_LE(first, kFramesPerUpdate);

  // At up to 4096 frames each, 2000 updates could take over 8 million, so stopping short of the
  // total must come from the full queue.
  for (int i = 0; i < 2000; ++i) client.update();  // enough updates to read everything, if nothing held it
  const long held = loadAll();
  EXPECT_LT(first + held, total) << "the unloaded queue stops the reading";
  long received = first + held;
  // Loads after every update, which frees the queue and lets the reading go on. A dt of 0 keeps
  // the heartbeat time still during the flood.
  ASSERT_TRUE(client.pumpUntil([&] { return (received += loadAll()) >= total; }, 20, 0)) << received;
  // The loop stops at the total or beyond it, so equality also rules out messages counted twice.
  EXPECT_EQ(received, total);
  EXPECT_EQ(client.find(NETWORKDLL_PROTOCOL_ERROR), nullptr) << client.describe();
}

TEST(NetworkdllFlood, PingsWhosePongsTheServerNeverReadsEndTheConnectionWithAnError) {
  const auto ping = netwire::controlFrame(netwire::FrameKind::Ping);
  testsupport::FloodingServer server(repeated(ping, 100'000), 200);  // 20 million pings at most
  NetworkClient client;
  startFlood(client, server.port());
  // Each ping calls for a pong, and a server that doesn't read leaves the pongs piling up in the
  // client until the library gives up with an error.
  ASSERT_TRUE(client.pumpUntil([&] { return client.find(NETWORKDLL_PROTOCOL_ERROR) != nullptr; }, 30, 0))
      << client.describe();
  EXPECT_NE(client.find(NETWORKDLL_PROTOCOL_ERROR)->msg.find("pongs"), std::string::npos)
      << client.find(NETWORKDLL_PROTOCOL_ERROR)->msg;
}

TEST_F(NetworkdllTls, ALargeMessageArrivesInAboutAsManyUpdatesAsInTheClear) {
  serveTls();
  CConnectionMgr_initCrypto(("sha256//" + certificate.pin).c_str());
  connected("127.0.0.1", true);
  // 15 MiB divided into 16 KiB records gives the 960 mentioned below.
  const std::string big(15 * 1024 * 1024, 'L');
  request(Command::Echo, [&] { NetMsg_writeString(msg, big.data(), static_cast<int32_t>(big.size())); });
  int updates = 0;
  // The comma counts the update first and then yields the result of the check.
  ASSERT_TRUE(client.pumpUntil([&] { return ++updates, CConnectionMgr_hasPendingMsg() != 0; }, 30))
      << client.describe();
  EXPECT_LT(updates, 200) << "one 16 KiB record per update would take about 960";
  NetMsg_loadMsg(msg);
  NetMsg_readInt(msg);
  EXPECT_EQ(readString(msg), big);
}

// The trust in force when a connect starts is the one its handshake uses, whatever initCrypto does meanwhile.
TEST_F(NetworkdllTls, InitCryptoDuringAnEncryptedConnectLeavesThatConnectAlone) {
  serveTls();
  const std::string other = "sha256//" + testsupport::SelfSignedCertificate::otherPin();
  // Changes the trust right after the connect and after one and three updates, to hit the
  // handshake at different points.
  for (int updatesBefore : {0, 1, 3}) {
    const size_t from = NetworkClient::events().size();
    CConnectionMgr_initCrypto(("sha256//" + certificate.pin).c_str());
    ASSERT_TRUE(client.connect("127.0.0.1", server.port(), true));
    for (int i = 0; i < updatesBefore; ++i) client.update();
    CConnectionMgr_initCrypto(other.c_str());
    // With this seed in force a new encrypted connect would be refused, so it is the harshest
    // change for the one under way.
    CConnectionMgr_initCrypto("sha256//tooshort");
    // Stops at the first new event, so a TLS failure shows up in the next check, and the index
    // from is sure to exist.
    ASSERT_TRUE(client.pumpUntil([&] { return NetworkClient::events().size() > from; })) << updatesBefore;
    EXPECT_EQ(NetworkClient::events()[from].code, NETWORKDLL_CONNECTED) << client.describe();
  }
  // A seed that parses makes encrypted connects possible again after the bad one, and this connect
  // must now fail on the pin.
  CConnectionMgr_initCrypto(other.c_str());
  const size_t from = NetworkClient::events().size();
  ASSERT_TRUE(client.connect("127.0.0.1", server.port(), true));
  ASSERT_TRUE(client.waitFor(NETWORKDLL_TLS_FAILED, 10, from)) << client.describe();
}

TEST_F(NetworkdllConnection, AMessageNestedDeeperThanTheWireAllowsIsRefusedAtSend) {
  serve();
  connected();
  // Opens depth structures inside one another, writes the depth in the innermost and closes them
  // all.
  auto nested = [&](int depth) {
    request(Command::Echo, [&] {
      for (int i = 0; i < depth; ++i) NetMsg_beginStruct(msg);
      NetMsg_writeInt(msg, depth);
      for (int i = 0; i < depth; ++i) NetMsg_endStruct(msg);
    });
  };
  // One above the limit of 32, which gives the "33 deep" in the message.
  nested(netwire::kMaxStructDepth + 1);
  client.update();
  const auto* rejected = client.find(NETWORKDLL_SEND_REJECTED);
  ASSERT_TRUE(rejected) << client.describe();
  EXPECT_NE(rejected->msg.find("nested 33 deep"), std::string::npos) << rejected->msg;
  // Exactly the limit must pass, on the same connection, which the refusal left open.
  nested(netwire::kMaxStructDepth);
  ASSERT_TRUE(next()) << client.describe();
  NetMsg_readInt(msg);
  for (int i = 0; i < netwire::kMaxStructDepth; ++i) NetMsg_beginStruct(msg);
  EXPECT_EQ(NetMsg_readInt(msg), netwire::kMaxStructDepth);
  EXPECT_EQ(client.find(NETWORKDLL_PROTOCOL_ERROR), nullptr) << client.describe();
  EXPECT_EQ(client.find(NETWORKDLL_DISCONNECTED), nullptr) << client.describe();
}

// A reply written while the request is still being read: structure calls follow the call before them.
TEST_F(NetworkdllConnection, StructureCallsWorkOnTheMessageTheCallBeforeThemWorkedOn) {
  serve();
  connected();
  request(Command::Echo, [&] {
    NetMsg_writeInt(msg, 7);
    NetMsg_beginStruct(msg);
    NetMsg_writeInt(msg, 1);
    NetMsg_beginStruct(msg);
    NetMsg_writeInt(msg, 2);
    NetMsg_endStruct(msg);
    NetMsg_endStruct(msg);
    NetMsg_writeInt(msg, 3);
  });
  ASSERT_TRUE(next()) << client.describe();
  EXPECT_EQ(NetMsg_readInt(msg), static_cast<int32_t>(Command::Echo));
  // Starting a reply leaves the loaded request and its read position alone, so the two can be
  // worked on in turns.
  NetMsg_createNewMessage(msg);  // the reply
  NetMsg_writeInt(msg, static_cast<int32_t>(Command::Echo));
  NetMsg_beginStruct(msg);  // in the reply
  NetMsg_writeInt(msg, 10);
  // A read, so the structure calls from here on belong to the request.
  EXPECT_EQ(NetMsg_readInt(msg), 7);
  NetMsg_beginStruct(msg);  // enters the request's structure
  EXPECT_EQ(NetMsg_readInt(msg), 1);
  NetMsg_endStruct(msg);  // skips the rest of it
  // A write, which turns the structure calls back to the reply, still inside the structure opened
  // before the reads.
  NetMsg_writeInt(msg, 11);
  NetMsg_endStruct(msg);  // closes the reply's structure
  EXPECT_EQ(NetMsg_readInt(msg), 3);
  NetMsg_sendMsg(msg);
  // Gives up the request, so that the next message loaded is the echo of the reply.
  NetMsg_releaseMsg(msg);
  ASSERT_TRUE(next()) << client.describe();
  // The command, 10 and 11 take 5 bytes each, a type mark and four for the value, and the
  // structure's begin and end take one each: 17 in all.
  EXPECT_EQ(NetMsg_getMsgSize(msg), 3 * 5 + 2) << "the reply holds its own values only";
  NetMsg_readInt(msg);
  NetMsg_beginStruct(msg);
  EXPECT_EQ(NetMsg_readInt(msg), 10);
  EXPECT_EQ(NetMsg_readInt(msg), 11);
  NetMsg_endStruct(msg);
  EXPECT_EQ(client.find(NETWORKDLL_SEND_REJECTED), nullptr) << client.describe();
  EXPECT_EQ(client.find(NETWORKDLL_MISUSE), nullptr) << client.describe();
}

}  // namespace
