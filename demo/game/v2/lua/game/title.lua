-- The title screen: a scene drawn by the shell (a title in Latin and Chinese, images cut from one atlas,
-- a button, a gem to drag, the frame-rate overlay). Lua hears the button through a pointer relay and
-- moves the gem through a drag bridge.
local Fx = require("game.fx")

local Title = {}

local F = CS.LuaBridgeBase.BehaviourFunc

local function onPlay(check)
  local clicks = 0
  return {
    OnPointerClick = function(data)
      clicks = clicks + 1
      check:SetActive(clicks % 2 == 1)
      Fx.tap(data.position.x, data.position.y)
      print(string.format("title: Play clicked (%d) at %.0f, %.0f", clicks, data.position.x, data.position.y))
    end,
  }
end

-- The gem follows the finger: UI world units are screen pixels, so the drag's delta moves it as is.
local gemDrag = {
  [F.OnBeginDrag] = function(gem) print("title: dragging the " .. gem.name) end,
  [F.OnDrag] = function(gem, data)
    local t = gem.object.transform
    local p = t.position
    t.position = CS.Vector3(p.x + data.delta.x, p.y + data.delta.y, p.z)
  end,
  [F.OnEndDrag] = function(gem, data)
    print(string.format("title: %s dropped at %.0f, %.0f", gem.name, data.position.x, data.position.y))
  end,
}

-- Loads the screen and wires it to Lua; false when it cannot be shown.
function Title.show()
  local loaded = false
  Yield(CS.XLoader.LoadSceneAsync("Title", function(active) loaded = active end))
  local play = loaded and CS.GameObject.Find("TitleScreen/Play")
  if not play then
    print("title: the title screen could not be loaded")
    return false
  end
  local check = CS.GameObject.Find("TitleScreen/Play/Check")
  check:SetActive(false)
  play:GetComponent("PointerEventHander"):SetCallBackHander(onPlay(check))
  local token = CS.GameObject.Find("TitleScreen/Token")
  CS.LuaBridgeBase.Bind(CS.LuaBridgeBase.LuaBridgeType.DragableUI, token, { name = "gem", object = token }, gemDrag)
  Fx.attach()
  print("title: the title screen is shown")
  if CS.DesktopWindow.isOpen then Fx.startAmbient() else Fx.rehearse(play) end
  return true
end

return Title
