-- A few helpers that build screens from Lua: a canvas, boxes, labels and buttons. Each returns the new
-- game object; positions are in the canvas's reference pixels (540x960), from the centre.
local UI = {}

function UI.canvas(name)
  local go = CS.GameObject(name)
  go.layer = CS.LayerMask.NameToLayer("UI")
  go:AddComponent("RectTransform")
  go:AddComponent("Canvas")
  local scaler = go:AddComponent("CanvasScaler")
  scaler.uiScaleMode = CS.CanvasScaler.ScaleMode.ScaleWithScreenSize
  scaler.referenceResolution = CS.Vector2(540, 960)
  scaler.matchWidthOrHeight = 0.5
  go:AddComponent("GraphicRaycaster")
  if not CS.EventSystem.current then CS.GameObject("EventSystem"):AddComponent("EventSystem") end
  return go
end

-- A rectangle under `parent`: `anchors` {minX, minY, maxX, maxY} (default: a point at the centre).
function UI.rect(parent, name, x, y, width, height, anchors)
  local go = CS.GameObject(name)
  go.layer = parent.layer
  local rt = go:AddComponent("RectTransform")
  rt:SetParent(parent.transform, false)
  local a = anchors or { 0.5, 0.5, 0.5, 0.5 }
  rt.anchorMin, rt.anchorMax = CS.Vector2(a[1], a[2]), CS.Vector2(a[3], a[4])
  rt.sizeDelta = CS.Vector2(width, height)
  rt.anchoredPosition = CS.Vector2(x, y)
  return go
end

function UI.box(parent, name, x, y, width, height, color, anchors)
  local go = UI.rect(parent, name, x, y, width, height, anchors)
  local image = go:AddComponent("Image")
  image.color = color
  image.raycastTarget = false
  return go
end

function UI.label(parent, name, text, x, y, width, height, size)
  local go = UI.rect(parent, name, x, y, width, height)
  local label = go:AddComponent("Text")
  label.text = text
  label.fontSize = size or 24
  label.alignment = CS.TextAnchor.MiddleCenter
  label.color = CS.Color(1, 1, 1, 1)
  label.raycastTarget = false
  return go
end

function UI.button(parent, name, text, x, y, width, height, onClick)
  local go = UI.rect(parent, name, x, y, width, height)
  go:AddComponent("Image").color = CS.Color(0.25, 0.45, 0.85, 1)
  go:AddComponent("Button").onClick:AddListener(onClick)
  UI.label(go, "Label", text, 0, 0, width, height, 22)
  return go
end

return UI
