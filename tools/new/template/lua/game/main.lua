-- The game itself: one screen to start from.
local UI = require("ui")

local Game = {}

function Game.start()
  local version = CS.XLoader.CurrentCheckList.Version
  local canvas = UI.canvas("HelloScreen")
  UI.box(canvas, "Background", 0, 0, 0, 0, CS.Color(0.1, 0.16, 0.3, 1), { 0, 0, 1, 1 })
  UI.label(canvas, "Title", "{{name}}", 0, 120, 500, 60, 44)
  UI.label(canvas, "Version", "content version " .. version, 0, 60, 500, 30, 20)
  local taps = 0
  local counter = UI.label(canvas, "Taps", "", 0, -140, 500, 30, 20):GetComponent("Text")
  UI.button(canvas, "Play", "Play", 0, -60, 200, 64, function()
    taps = taps + 1
    counter.text = "tapped " .. taps .. (taps == 1 and " time" or " times")
    print("game: Play tapped " .. taps)
  end)
  print("game: the screen of content version " .. version .. " is shown")
end

return Game
