-- The game server session: connect to the address the gateway gives, log in, join the chat room, say a
-- line and hear it come back from the room. The message layout is the development game server's
-- (docs/network-protocol.md).
local Network = CS.Network

local Command = { Login = 1, JoinChat = 3, Chat = 4 }
local CONNECTED = 0
local CONNECT_TIMEOUT_MS = 5000
local WAIT_SECONDS = 10

local Net = {}
local events = {}

-- The shell looks "OnNetworkMsg" up once and keeps it: one function that queues every event.
function OnNetworkMsg(msg, code, isReconnect)
  events[#events + 1] = { msg = msg, code = code, isReconnect = isReconnect }
end

-- Inside a coroutine: updates the connection every frame until `poll` returns a value; nil and the reason
-- when the connection reports a failure or the wait runs out.
local function waitFor(what, poll)
  local deadline = CS.Time.realtimeSinceStartup + WAIT_SECONDS
  while true do
    Network.CConnectionMgr_updateNetMsg(CS.Time.unscaledDeltaTime)
    for _, event in ipairs(events) do
      if event.code ~= CONNECTED then
        events = {}
        return nil, event.msg
      end
    end
    local value = poll()
    if value ~= nil then return value end
    if CS.Time.realtimeSinceStartup > deadline then return nil, "no " .. what .. " within " .. WAIT_SECONDS .. " s" end
    Yield()
  end
end

local msg = Network.NetMsg_getInstance()

local function send(command, text)
  Network.NetMsg_createNewMessage(msg)
  Network.NetMsg_writeInt(msg, command)
  Network.NetMsg_writeString(msg, text, #text)
  Network.NetMsg_sendMsg(msg)
end

-- Loads messages until one answers `command`; the caller reads the rest of it.
local function reply(command)
  return waitFor("answer to command " .. command, function()
    while Network.CConnectionMgr_hasPendingMsg() do
      Network.NetMsg_loadMsg(msg)
      if Network.NetMsg_readInt(msg) == command then return true end
    end
  end)
end

local function session(address, user, line)
  local host, port = string.match(address, "^%[?([^%]]-)%]?:(%d+)$")
  if not host then return nil, "the game server address " .. address .. " is not host:port" end
  print("net: connecting to the game server at " .. address)
  events = {}
  if not Network.connectToServer(host, tonumber(port), false, 0, CONNECT_TIMEOUT_MS) then
    return waitFor("connection", function() end)
  end
  local ok, why = waitFor("connection", function()
    for _, event in ipairs(events) do
      if event.code == CONNECTED then return true end
    end
  end)
  if not ok then return nil, why end
  events = {}

  send(Command.Login, user)
  ok, why = reply(Command.Login)
  if not ok then return nil, why end
  if Network.NetMsg_readInt(msg) ~= 0 then return nil, "login refused: " .. Network.readString(msg) end
  print("net: logged in: " .. Network.readString(msg))

  send(Command.JoinChat, "lobby")
  ok, why = reply(Command.JoinChat)
  if not ok then return nil, why end
  if Network.NetMsg_readInt(msg) ~= 0 then return nil, "joining refused: " .. Network.readString(msg) end
  print("net: joined the chat room lobby (" .. Network.NetMsg_readInt(msg) .. " member(s))")

  send(Command.Chat, line)
  ok, why = reply(Command.Chat)
  if not ok then return nil, why end
  local room, from, text = Network.readString(msg), Network.readString(msg), Network.readString(msg)
  Network.NetMsg_releaseMsg(msg)
  print(string.format("net: [%s] %s: %s", room, from, text))
  return true
end

-- Inside a coroutine: one chat session; whether it went through. The connection is closed either way.
function Net.chat(address, user, line)
  if not address or address == "" then
    print("net: the gateway names no game server; playing offline")
    return false
  end
  local ok, why = session(address, user, line)
  Network.CConnectionMgr_closeConnection()
  if not ok then
    print("net: the game server session failed: " .. why)
    return false
  end
  print("net: disconnected")
  return true
end

return Net
