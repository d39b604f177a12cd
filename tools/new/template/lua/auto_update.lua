-- The entry module: the shell requires it first at every boot, always from the shipped content. It
-- brings the installed content up to the server's version, restarts the game when that installed
-- anything new, and otherwise starts the game.
local UpdateScreen = require("update_screen")

local Stage = CS.XUpdater.UpdateStage
local HTTP_TIMEOUT_SECONDS = 10

local screen = UpdateScreen.new()
local hander = CS.UpdaterHander()
-- DownloadRes is reported only when the server has newer content, which the update installs.
local installedNewContent = false

-- A frame later, so that the update's own frame task has ended.
local function startGame()
  x_coroutine.create(function()
    Yield()
    CS.Object.Destroy(screen.canvas)
    require("game.main").start()
  end)
end

hander.onUpdateStageChanged = function(stage)
  screen:show(hander, stage)
  if stage == Stage.DownloadRes then
    installedNewContent = true
  elseif stage == Stage.Finish then
    CS.XLoader.Initialize(true)
    if installedNewContent then
      print("update: content version " .. CS.XLoader.CurrentCheckList.Version .. " installed; restarting")
      CS.GameReloader.RestartGame()
    else
      print("update: content version " .. CS.XLoader.CurrentCheckList.Version .. " is up to date")
      startGame()
    end
  elseif stage == Stage.LagNet then
    -- The installed content on disk is always whole, so the game can go on offline.
    print("update: the content server could not be reached; starting the installed content")
    CS.XLoader.Initialize(true)
    startGame()
  elseif stage == Stage.DownloadApk then
    screen.status.text = "Please install the new version of the game"
    print("update: this content needs a newer application: " .. hander.forceUpdateURL)
  elseif stage == Stage.ServerMaintantence then
    screen.status.text = "The game is under maintenance"
    print("update: the game is under maintenance")
  end
end
hander.onHandleComfirm = function(state, ok, cancel) screen:ask(hander, state, ok, cancel) end

CS.XUpdater.BeginUpdate(hander, HTTP_TIMEOUT_SECONDS, false)
