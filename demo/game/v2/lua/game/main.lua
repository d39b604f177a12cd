-- The game of content version 2, which the content server offers: it keeps a launch count in the
-- preferences, shows the new banner, a sprite and the arena out of bundles, fetches the bonus module the
-- first time it runs, goes through the channel's login, an ad and a purchase, chats on the game server
-- that the gateway names, and ends on the title screen: at once when it runs headless, when the window
-- closes when it runs in one.
local Mods = require("game.mods")
local Sdk = require("game.sdk")
local Net = require("game.net")
local Title = require("game.title")
local ListScreen = require("game.list_screen")
local Players = require("game.players")

local Game = {}

local function childNames(object)
  local names = {}
  local transform = object.transform
  for i = 0, transform.childCount - 1 do names[#names + 1] = transform:GetChild(i).gameObject.name end
  return table.concat(names, ", ")
end

local function describe(object)
  return object and object.name .. " (" .. childNames(object) .. ")" or "missing"
end

local function loadAsync(path, type)
  local asset
  Yield(CS.XLoader.LoadAsync(path, type, function(loaded) asset = loaded end))
  return asset
end

local function countLaunch(version)
  local launches = CS.GamePrefs.GetInt("demo.launches", 0) + 1
  local lastVersion = CS.GamePrefs.GetString("demo.lastVersion", "")
  CS.GamePrefs.SaveInt("demo.launches", launches)
  CS.GamePrefs.SaveString("demo.lastVersion", tostring(version))
  print(string.format("game: launch %d of this content; last played version: %s", launches,
    lastVersion ~= "" and lastVersion or "none"))
end

local function enterArena()
  local entered = false
  Yield(CS.XLoader.LoadSceneAsync("Arena", function(active) entered = active end))
  if not entered then
    print("game: scene Arena could not be loaded")
    return
  end
  local spawn = CS.GameObject.Find("Arena/Spawn")
  print("game: scene Arena loaded; spawn point " .. (spawn and "found" or "missing"))
end

local function openBonus()
  if not Mods.fetch({ "mods_bonus" }) then
    print("game: the bonus module is not available")
    return
  end
  local gift = CS.XLoader.Load("mods/bonus/gift.prefab", "GameObject")
  local wrapping = loadAsync("mods/bonus/gift.png", "Sprite")
  print("game: bonus " .. describe(gift) .. " wrapped in " .. (wrapping and wrapping.name or "nothing"))
end

function Game.start()
  x_coroutine.create(function()
    local version = CS.XLoader.CurrentCheckList.Version
    print("game: content version " .. version .. " is running (new scripts)")
    countLaunch(version)
    print("game: banner " .. describe(CS.XLoader.Load("prefab/banner.prefab", "GameObject")))
    local logo = loadAsync("imagev1/logo.png", "Sprite")
    print("game: sprite " .. (logo and logo.name or "missing"))
    Players.fetch()
    enterArena()
    openBonus()
    Sdk.run()
    local gateway = CS.XUpdater.gateway
    Net.chat(gateway and gateway.gameServerAddress, "player" .. CS.GamePrefs.GetInt("demo.launches", 0),
      "hello from content version " .. version)
    Title.show()
    ListScreen.show()
    Players.show()
    local started = CS.Time.time
    Yield(CS.WaitForSeconds(0.5))
    print(string.format("game: waited %.1f s", CS.Time.time - started))
    print("game: done")
    if not CS.DesktopWindow.isOpen then CS.Application.Quit() end
  end)
end

return Game
