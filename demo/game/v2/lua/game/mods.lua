-- Optional modules: Mod bundles that the update skips and the game fetches when it first needs them.
local UpdateView = require("update_view")

local Stage = CS.XUpdater.UpdateStage
local HTTP_TIMEOUT_SECONDS = 10

local Mods = {}

-- Inside a coroutine: downloads those of `bundles` that are not here yet and waits until they are.
-- True when all of them are here.
function Mods.fetch(bundles)
  local missing = {}
  for _, name in ipairs(bundles) do
    if not CS.XUpdater.IsModDownloaded(name) then missing[#missing + 1] = name end
  end
  if #missing == 0 then
    print("mods: " .. table.concat(bundles, ", ") .. " already downloaded")
    return true
  end

  print("mods: downloading " .. table.concat(missing, ", "))
  local view = UpdateView.new("mods")
  local hander = CS.UpdaterHander()
  local outcome
  hander.onUpdateStageChanged = function(stage)
    view:show(hander, stage)
    if stage == Stage.Finish or stage == Stage.LagNet then outcome = stage end
  end
  hander.onHandleComfirm = function(state, ok, cancel)
    view:ask(hander, state, ok, cancel)
  end
  CS.XUpdater.BeginDownloadMods(hander, HTTP_TIMEOUT_SECONDS, missing)
  while outcome == nil do Yield() end
  return outcome == Stage.Finish
end

return Mods
