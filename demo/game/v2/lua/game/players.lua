-- Player entries with profile pictures that the content server serves (avatars/<id>/<version>.jpg), each
-- shown through a CustomProfilePresenter. `fetch` runs while the boot's "Game" object (whose loader
-- component downloads) is still there: version 1 is downloaded and cached, then version 2, for which the
-- cached version 1 shows at once while version 2 downloads. `show` puts the entries on the title screen,
-- where every picture comes from the cache at once, with a button that saves a screenshot as a JPEG in
-- the data folder; a headless run presses it itself.
local Players = {}

local ids = { "1001", "1002", "1003", "1004" }
local State = CS.CustomProfilePresenter.SetState

local function place(go, parent, anchor, size, position)
  go.transform:SetParent(parent.transform, false)
  local rt = go:AddComponent("RectTransform")
  rt.anchorMin, rt.anchorMax = anchor, anchor
  rt.sizeDelta = size
  rt.anchoredPosition = position
  return rt
end

local function label(parent, text, size, position, anchor)
  local go = CS.GameObject("Label")
  place(go, parent, anchor or CS.Vector2(0.5, 0), size, position)
  local t = go:AddComponent("Text")
  t.text, t.fontSize, t.color = text, 16, CS.Color(0.1, 0.1, 0.15)
  t.alignment = CS.TextAnchor.MiddleCenter
  return t
end

-- One player in a row of four: the picture above the name.
local function entry(panel, index, id)
  local card = CS.GameObject("Player" .. id)
  place(card, panel, CS.Vector2(0, 1), CS.Vector2(116, 104), CS.Vector2(70 + (index - 1) * 126, -62))
  card:AddComponent("Image").color = CS.Color(0.95, 0.95, 0.97, 0.95)
  local picture = CS.GameObject("Picture")
  place(picture, card, CS.Vector2(0.5, 1), CS.Vector2(64, 64), CS.Vector2(0, -38))
  picture:AddComponent("Image").color = CS.Color.white
  label(card, "player " .. id, CS.Vector2(110, 24), CS.Vector2(0, 16))
  return picture:AddComponent("CustomProfilePresenter")
end

local function showAll(presenters, version)
  for i, p in ipairs(presenters) do p:SetCustomProfile(nil, ids[i], version) end
end

local function countIn(presenters, state)
  local n = 0
  for _, p in ipairs(presenters) do if p.state == state then n = n + 1 end end
  return n
end

-- Waits until every picture shows its wanted version; false after `seconds`.
local function waitShown(presenters, seconds)
  local waited = 0
  while countIn(presenters, State.Seted) < #presenters and waited < seconds do
    Yield(CS.WaitForSeconds(0.1))
    waited = waited + 0.1
  end
  return countIn(presenters, State.Seted) == #presenters
end

function Players.screenshot()
  local path = CS.GKit.GetPersistentDataPath() .. "players.jpg"
  CS.GKit.ScreenShot_ReadPixels("players", function(shot)
    CS.GKit.SaveTexure2DToJPG(shot, path)
    print(string.format("players: screenshot of %dx%d saved as %s", shot.width, shot.height, path))
    CS.Object.Destroy(shot)
  end)
end

-- A strip of the four players near the bottom of the screen, over whatever screen is showing.
local function panel()
  local root = CS.GameObject("Players")
  root:AddComponent("RectTransform")
  local canvas = root:AddComponent("Canvas")
  canvas.overrideSorting, canvas.sortingOrder = true, 10
  local scaler = root:AddComponent("CanvasScaler")
  scaler.uiScaleMode = CS.CanvasScaler.ScaleMode.ScaleWithScreenSize
  scaler.referenceResolution = CS.Vector2(540, 960)
  scaler.matchWidthOrHeight = 0.5
  root:AddComponent("GraphicRaycaster")
  local p = CS.GameObject("Panel")
  place(p, root, CS.Vector2(0.5, 0), CS.Vector2(520, 176), CS.Vector2(0, 232))
  p:AddComponent("Image").color = CS.Color(0.2, 0.25, 0.35, 0.85)
  local presenters = {}
  for i, id in ipairs(ids) do presenters[i] = entry(p, i, id) end
  return root, p, presenters
end

function Players.fetch()
  CS.CustomProfileLoader.SetBaseUrl(CS.MyAppInfo.gatewayRoot .. "avatars/{0}/{1}.jpg")
  local root, _, presenters = panel()
  showAll(presenters, "1")
  waitShown(presenters, 10)
  print(string.format("players: %d of %d pictures downloaded (version 1)", countIn(presenters, State.Seted), #presenters))
  showAll(presenters, "2")
  print(string.format("players: %d cached pictures shown at once while version 2 downloads",
    countIn(presenters, State.UseLocal)))
  waitShown(presenters, 10)
  print(string.format("players: %d of %d pictures downloaded (version 2)", countIn(presenters, State.Seted), #presenters))
  CS.Object.Destroy(root)
end

function Players.show()
  local _, p, presenters = panel()
  showAll(presenters, "2")
  print(string.format("players: %d of %d pictures shown from the cache", countIn(presenters, State.Seted), #presenters))
  local button = CS.GameObject("Screenshot")
  place(button, p, CS.Vector2(0.5, 0), CS.Vector2(200, 40), CS.Vector2(0, 28))
  button:AddComponent("Image").color = CS.Color(1, 0.8, 0.2)
  button:AddComponent("Button").onClick:AddListener(Players.screenshot)
  label(button, "Screenshot", CS.Vector2(180, 30), CS.Vector2(0, 0), CS.Vector2(0.5, 0.5))
  if not CS.DesktopWindow.isOpen then
    Yield(CS.WaitForSeconds(0.1))  -- drawn once before the shot
    Players.screenshot()
    Yield(CS.WaitForSeconds(0.1))
  end
end

return Players
