-- The entry module. It always comes from the application package, since every boot starts from the
-- shipped checklist: it brings the installed content up to the server's version, restarts the game
-- when that installed anything new, and otherwise starts the game from the installed content.
local UpdateView = require("update_view")

local Stage = CS.XUpdater.UpdateStage
local HTTP_TIMEOUT_SECONDS = 10

-- After one frame, so that the update's frame task has ended before the game starts its own tasks.
local function startGame()
  x_coroutine.create(function()
    Yield()
    require("game.main").start()
    -- The content runs: the shell stops keeping the content before it for recovery.
    CS.BootRecovery.ReportStarted()
  end)
end

local shipped = CS.XLoader.CurrentCheckList
print(string.format("update: shipped content version %s; asking %s for a newer one",
  shipped and tostring(shipped.Version) or "unknown", CS.MyAppInfo.gatewayRoot))

local view = UpdateView.new("update")
local hander = CS.UpdaterHander()
-- The resource step reports DownloadRes only when the server has a newer version, which it installs.
local installedNewContent = false

local function finished()
  CS.XLoader.Initialize(true)
  local version = CS.XLoader.CurrentCheckList.Version
  if installedNewContent then
    print("update: content version " .. version .. " installed; restarting the game")
    CS.GameReloader.RestartGame()
  else
    print("update: content version " .. version .. " is up to date")
    startGame()
  end
end

hander.onUpdateStageChanged = function(stage)
  view:show(hander, stage)
  if stage == Stage.DownloadRes then
    installedNewContent = true
  elseif stage == Stage.Finish then
    finished()
  elseif stage == Stage.LagNet then
    -- The installed checklist on disk always describes complete content, so the game can go on offline.
    print("update: the update did not complete; starting the installed content")
    CS.XLoader.Initialize(true)
    startGame()
  elseif stage == Stage.DiskFull then
    print("update: not enough free space for the new content; starting the installed content")
    CS.XLoader.Initialize(true)
    startGame()
  elseif stage == Stage.DownloadApk then
    print("update: this content needs a newer application: " .. hander.forceUpdateURL)
    CS.Application.Quit()
  elseif stage == Stage.ServerMaintantence then
    print("update: the game server is under maintenance; please come back later")
    CS.Application.Quit()
  end
end
hander.onHandleComfirm = function(state, ok, cancel)
  view:ask(hander, state, ok, cancel)
end

CS.XUpdater.BeginUpdate(hander, HTTP_TIMEOUT_SECONDS, false)
