// The Lua bridge of the network library: the real library, loaded by name, against the game server.
#include "shell/net/Network.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "gameserver/GameServer.h"
#include "platform/engine/ProcessState.h"
#include "platform/engine/testing/World.h"
#include "shell/boot/Game.h"
#include "shell/boot/LuaClasses.h"
#include "shell/net/NetworkLibrary.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using shell::Game;
using shell::Network;
using shell::NetworkLibrary;

namespace {

// Lua helpers the tests share: events collected by OnNetworkMsg, and an update loop.
constexpr const char* kLuaHelpers = R"lua(
Network = CS.Network
msg = Network.NetMsg_getInstance()
events = {}
function OnNetworkMsg(text, code, isReconnect) events[#events + 1] = { text = text, code = code, reconnect = isReconnect } end
function count(code)
  local n = 0
  for _, e in ipairs(events) do if e.code == code then n = n + 1 end end
  return n
end
function echo(write)
  Network.NetMsg_createNewMessage(msg)
  Network.NetMsg_writeInt(msg, 2)
  write()
  Network.NetMsg_sendMsg(msg)
end
)lua";

// Runs the bridge against a server started for each test. Events go from the library through
// Network::eventSink to Game::OnNetworkMsg and on to the Lua function OnNetworkMsg. They arrive
// while the connection is being updated, so a test has to keep updating until the thing it waits
// for has happened.
class NetworkBridge : public ::testing::Test {
 protected:
  // The search path is set before any call can load the library, and the environment exists before
  // lua() is used. The sink is set again for each test because one of them replaces it.
  void SetUp() override {
    NetworkLibrary::setSearchPath({GS_NETWORKDLL_DIR});
    std::string error;
    ASSERT_TRUE(server.start(gameserver::GameServer::Options(), &error)) << error;
    shell::registerLuaClasses();
    Game::currentLuaEnv = luavm::Env::create();
    Network::eventSink = &Game::OnNetworkMsg;
    lua(kLuaHelpers);
    lua("port = " + std::to_string(server.port()));
  }
  void TearDown() override {
    Game::Cleanup();
    Game::shutdown();
  }
  // A Lua error, including a failed assert in the chunk, fails the test here. It leaves only this
  // helper, so the caller goes on.
  void lua(const std::string& code) {
    auto done = Game::currentLuaEnv->doString(code, "test");
    ASSERT_TRUE(done) << done.error();
  }
  template <class T>
  T global(const std::string& name) {
    return Game::currentLuaEnv->getGlobal<T>(name).value();
  }
  // Updates the connection (from Lua, as content does) until the Lua condition holds.
  bool updateUntil(const std::string& condition, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      // The condition is pasted behind 'done =', so it must be a Lua expression that gives a
      // boolean. It is evaluated after an update, and the deadline is looked at only when it is
      // false, so success in the last round still counts.
      lua("Network.CConnectionMgr_updateNetMsg(0) done = " + condition);
      if (global<bool>("done")) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // The connect call only starts the connection; the event with code 0 reports it later. On a
  // second connect in the same test, count(0) >= 1 already holds, so this returns after one update
  // and the caller must wait for the second event itself.
  void connect() {
    lua("assert(Network.connectToServer('127.0.0.1', port, false, 0, 5000))");
    ASSERT_TRUE(updateUntil("count(0) >= 1"));
  }

  testsupport::LogCapture log;
  engine::testing::World world;
  gameserver::GameServer server;
};

TEST_F(NetworkBridge, LuaWritesAndReadsEveryValueTypeThroughTheLibrary) {
  connect();
  // echo() writes the int 2 before these values, and that is why the reader below finds 2 first.
  // The values lie outside the neighbouring type's range where they can: 4000000000 does not fit a
  // signed int, nor 65000 a signed short. A length of 100 for 'abc' is cut to the text, and a
  // length of 2 for 'abcdef' sends 'ab'.
  lua(R"lua(
    echo(function()
      Network.NetMsg_writeInt(msg, -7)
      Network.NetMsg_writeUInt(msg, 4000000000)
      Network.NetMsg_writeShort(msg, -300)
      Network.NetMsg_writeUShort(msg, 65000)
      Network.NetMsg_writeFloat(msg, 0.25)
      Network.NetMsg_writeDouble(msg, 1e300)
      Network.NetMsg_writeBoolean(msg, true)
      Network.NetMsg_beginStruct(msg)
      Network.NetMsg_writeString(msg, "", 0)
      Network.NetMsg_writeString(msg, "a\0b", 3)
      Network.NetMsg_endStruct(msg)
      Network.NetMsg_writeString(msg, "abc", 100)
      Network.NetMsg_writeString(msg, "abcdef", 2)
      Network.NetMsg_writeString(msg, "upto\0rest", -1)
      written = Network.NetMsg_getCurrentMsgSize(msg)
    end)
  )lua");
  EXPECT_GT(global<int>("written"), 40);
  ASSERT_TRUE(updateUntil("Network.CConnectionMgr_hasPendingMsg()"));
  // The reads repeat the order of the writes, and the struct is opened and closed around the same
  // two strings. 0.25 has an exact float form, so a plain comparison holds after the round trip.
  lua(R"lua(
    Network.NetMsg_loadMsg(msg)
    size = Network.NetMsg_getMsgSize(msg)
    r = { Network.NetMsg_readInt(msg), Network.NetMsg_readInt(msg), Network.NetMsg_readUInt(msg),
          Network.NetMsg_readShort(msg), Network.NetMsg_readUShort(msg), Network.NetMsg_readFloat(msg),
          Network.NetMsg_readDouble(msg), Network.NetMsg_readBoolean(msg) }
    Network.NetMsg_beginStruct(msg)
    empty, withNul = Network.readString(msg), Network.NetMsg_readString(msg)
    Network.NetMsg_endStruct(msg)
    clamped, counted, toNul = Network.readString(msg), Network.readString(msg), Network.readString(msg)
    Network.NetMsg_releaseMsg(msg)
    assert(r[1] == 2 and r[2] == -7 and r[3] == 4000000000 and r[4] == -300 and r[5] == 65000)
    assert(r[6] == 0.25 and r[7] == 1e300 and r[8] == true)
  )lua");
  EXPECT_EQ(global<int>("size"), global<int>("written"));
  EXPECT_EQ(global<std::string>("empty"), "");
  // The length is given explicitly because a string built from the literal alone would end at the
  // NUL and hold just 'a'.
  EXPECT_EQ(global<std::string>("withNul"), std::string("a\0b", 3));
  EXPECT_EQ(global<std::string>("clamped"), "abc");
  EXPECT_EQ(global<std::string>("counted"), "ab");
  EXPECT_EQ(global<std::string>("toNul"), "upto");  // a negative count: up to the first NUL
}

// The first connect installs the native callback. Setting it again by hand and connecting again
// must leave the same pointer in place, or an event could reach Lua twice.
TEST_F(NetworkBridge, ConnectingTwiceInstallsTheOneCallbackAndEachEventArrivesOnce) {
  EXPECT_EQ(Network::callback, nullptr);
  connect();
  const Network::NativeCallback first = Network::callback;
  ASSERT_NE(first, nullptr);
  lua("Network.SetNetworkCallback()");
  connect();
  EXPECT_EQ(Network::callback, first);
  // connect() was already satisfied by the first event, so the second one is awaited here. The
  // total of two then rules out duplicates and events with other codes.
  EXPECT_TRUE(updateUntil("count(0) == 2"));
  lua("n = #events");
  EXPECT_EQ(global<int>("n"), 2);
}

TEST_F(NetworkBridge, AnEventBeforeOnNetworkMsgExistsIsDroppedAndTheFirstFunctionFoundIsKept) {
  // Nothing listens on the port: the failure event comes while Lua has no OnNetworkMsg.
  lua("OnNetworkMsg = nil; Network.connectToServer('127.0.0.1', 1, false, 1, 1000)");
  for (int i = 0; i < 20; ++i) lua("Network.CConnectionMgr_updateNetMsg(0)");
  lua(R"lua(
    first, second = 0, 0
    OnNetworkMsg = function() first = first + 1 end
    Network.connectToServer('127.0.0.1', port, false, 0, 5000)
  )lua");
  ASSERT_TRUE(updateUntil("first == 1"));
  // The function found at the first delivery is kept, so replacing the global has no effect: the
  // reconnect event raises `first` to 2 and `second` stays 0.
  lua("OnNetworkMsg = function() second = second + 1 end");
  lua("Network.CConnectionMgr_reconnectToServer(0, 1000)");
  ASSERT_TRUE(updateUntil("first == 2"));
  EXPECT_EQ(global<int>("second"), 0);
  // `events` is filled only by the helper's OnNetworkMsg, which was removed before the first
  // connection attempt, so it must still be empty.
  lua("n = #events");
  EXPECT_EQ(global<int>("n"), 0);
}

// The handler counts before it raises, so calls == 2 shows that a second event was delivered after
// the first error.
TEST_F(NetworkBridge, AnErrorInTheLuaHandlerIsLoggedAndTheNextEventsStillCome) {
  lua(R"lua(
    calls = 0
    OnNetworkMsg = function(text, code) calls = calls + 1; error("handler broke on " .. code) end
    Network.connectToServer('127.0.0.1', port, false, 0, 5000)
  )lua");
  ASSERT_TRUE(updateUntil("calls == 1"));
  lua("Network.NetMsg_createNewMessage(msg) Network.NetMsg_endStruct(msg)");  // a misuse event
  ASSERT_TRUE(updateUntil("calls == 2"));
  EXPECT_TRUE(log.containsError("handler broke on 0"));
}

TEST_F(NetworkBridge, EventsWithNoLuaEnvironmentAreDroppedNotKept) {
  connect();
  // The callbacks held outside Lua are released while the environment still exists; then it is
  // disposed of and dropped.
  Game::currentLuaEnv->releaseCallbacks();
  Game::currentLuaEnv->dispose();
  Game::currentLuaEnv.reset();
  // Being static, the counter needs no capture, and the sink, which stays installed after this
  // body ends, never refers to a dead local.
  static int delivered = 0;
  // Counts the event and passes it on to the real handler, so that handler is exercised with no
  // environment in place.
  Network::eventSink = [](const std::string& msg, int32_t code, bool isReconnect) {
    ++delivered;
    Game::OnNetworkMsg(msg, code, isReconnect);
  };
  Network::CConnectionMgr_reconnectToServer(0, 1000);  // its events come while no Lua exists
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (delivered == 0 && std::chrono::steady_clock::now() < end) Network::CConnectionMgr_updateNetMsg(0);
  ASSERT_EQ(delivered, 1);

  // The kept function is cleared so that the new environment's OnNetworkMsg would be looked up.
  // Without this, `late` could stay 0 merely because nobody asked for the new function.
  Game::luaNetworkMsg.reset();
  Game::currentLuaEnv = luavm::Env::create();
  lua("late = 0; function OnNetworkMsg() late = late + 1 end");
  // An event that had been stored instead of dropped would be delivered during these updates and
  // raise `late`.
  for (int i = 0; i < 20; ++i) Network::CConnectionMgr_updateNetMsg(0.01);
  EXPECT_EQ(global<int>("late"), 0);
  // One connection comes from connect() and one from the reconnect, so the reconnect did reach the
  // server.
  EXPECT_EQ(server.accepted(), 2);
  EXPECT_TRUE(log.lines().empty() || !log.containsError("Lua"));
}

TEST_F(NetworkBridge, CleanupClosesTheConnectionAndOnNetworkMsgIsLookedUpAgain) {
  connect();
  ASSERT_EQ(server.connections(), 1);
  Game::Cleanup();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The server notices the closed connection in its own time, so its count is polled up to a
  // deadline.
  while (server.connections() != 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(server.connections(), 0);
  EXPECT_FALSE(Game::luaNetworkMsg);

  // Cleanup also forgot the kept function, so this new one receives the event, unlike a
  // replacement made without a cleanup in between.
  lua("later = 0; OnNetworkMsg = function() later = later + 1 end");
  lua("Network.connectToServer('127.0.0.1', port, false, 0, 5000)");
  EXPECT_TRUE(updateUntil("later == 1"));
}

// These start from a process that has not loaded the library, whatever ran before them.
class NetworkLibraryLoading : public ::testing::Test {
 protected:
  // Resets the process state on both sides of a test: before it, so an earlier load does not
  // count, and after it, so its search path does not reach later tests.
  NetworkLibraryLoading() { engine::ProcessState::resetAll(); }
  ~NetworkLibraryLoading() override { engine::ProcessState::resetAll(); }
};

// Cleanup closes a connection when there is one, but it must not load the library just to do so.
TEST_F(NetworkLibraryLoading, CleanupWithTheLibraryNeverLoadedLoadsNothingAndLogsNothing) {
  testsupport::LogCapture log;
  Game::Cleanup();
  EXPECT_FALSE(NetworkLibrary::loaded());
  EXPECT_TRUE(log.lines().empty() || !log.containsError("Network"));
}

// Without the library, calls return false, null or an empty string, or simply do nothing. Four
// calls leave one log line, so the failed load is not reported per call.
TEST_F(NetworkLibraryLoading, AMissingLibraryIsLoggedOnceAndEveryCallGivesNothing) {
  testsupport::LogCapture log;
  testsupport::TempDir empty;
  NetworkLibrary::setSearchPath({empty.path()});
  EXPECT_FALSE(Network::connectToServer("127.0.0.1", 7000, false, 0, 100));
  EXPECT_EQ(Network::NetMsg_getInstance(), nullptr);
  EXPECT_EQ(Network::readString(nullptr), "");
  Network::CConnectionMgr_updateNetMsg(0.1);
  EXPECT_EQ(log.count("[Network] cannot load networkdll (libnetworkdll.so) from " + empty.path()), 1u);
}

TEST_F(NetworkLibraryLoading, ALibraryThatCannotBeLoadedIsLoggedBeforeTheNextFolderIsTried) {
  testsupport::LogCapture log;
  testsupport::TempDir broken;
  // The file has the right name but is no library, so the folder is tried and fails, which differs
  // from a folder where the file is absent.
  std::ofstream(broken / "libnetworkdll.so") << "not a shared library";
  NetworkLibrary::setSearchPath({broken.path(), GS_NETWORKDLL_DIR});
  EXPECT_NE(Network::NetMsg_getInstance(), nullptr);  // the next folder's library
  EXPECT_TRUE(log.containsError("[Network] cannot load " + (broken / "libnetworkdll.so")));
}

TEST_F(NetworkLibraryLoading, TheDefaultSearchPathStartsWithTheEnvironmentThenTheExecutablesFolder) {
  ::setenv("GAMESHELL_NETWORK_LIBRARY_PATH", "/opt/a:/opt/b", 1);
  // The colon separates two folders, which take places 0 and 1; the executable's own folder
  // follows at 2. The size check is a minimum, so further default folders may come after these.
  auto path = NetworkLibrary::searchPath();
  ASSERT_GE(path.size(), 3u);
  EXPECT_EQ(path[0], "/opt/a");
  EXPECT_EQ(path[1], "/opt/b");
  EXPECT_EQ(path[2], GS_BINARY_DIR "/tests/shell/net");
}

}  // namespace
