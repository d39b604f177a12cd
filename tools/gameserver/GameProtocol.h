#pragma once

#include <cstdint>

namespace gameserver {

// The game server's requests: each message starts with an int32 command; docs/network-protocol.md lists
// their values and replies. A reply starts with the command it answers and an int32 status.
enum class Command : int32_t {
  Login = 1,      // string user -> status, string greeting, int32 session id
  Echo = 2,       // any values -> the same message back
  JoinChat = 3,   // string room -> status, int32 members
  Chat = 4,       // string text -> to every member of the room: string room, string from, string text
  Push = 5,       // int32 count, int32 interval ms -> count messages: int32 sequence number
  Misbehave = 6,  // string mode [, string bytes] -> what tests need of a bad server
};

enum Status : int32_t { Ok = 0, Refused = 1, Unknown = 2 };

// How a connection behaves; tests set it for the whole server or per connection.
enum class Behaviour {
  Normal,
  Silent,   // reads and never answers, not even the hello
  Close,    // closes every new connection at once
  Trickle,  // writes its output one byte at a time
};

}  // namespace gameserver
