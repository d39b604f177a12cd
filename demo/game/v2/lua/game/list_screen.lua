-- The list screen: 10,000 items of two kinds in a virtual list (a header every tenth item with an
-- animated sprite, rows with a rolling number), texts localised in two languages that switch every two
-- seconds, item objects pooled as the list scrolls. It scrolls itself down for its first frames; in a
-- window a drag scrolls it too.
local ListScreen = {}

local COUNT = 10000

local TEXTS = {
  en = { ["list.title"] = "Items (English)", ["list.section"] = "Section %d", ["list.item"] = "Item %d",
         ["list.empty"] = "Nothing here" },
  zh = { ["list.title"] = "物品 (中文)", ["list.section"] = "第 %d 部分", ["list.item"] = "物品 %d",
         ["list.empty"] = "这里什么都没有" },
}
local language = "en"

local function text(key, ...)
  return string.format(CS.UILocalize.GetText(key), ...)
end

local function spinFrames()
  CS.UGUISpriteAnimation.InitGroup(1)
  for _, name in ipairs({ "star", "gem", "heart", "disc" }) do
    local sprite = CS.XLoader.Load("title/" .. name .. ".sprite", "Sprite")
    if sprite then CS.UGUISpriteAnimation.AddSpriteToGroup(0, sprite) end
  end
end

local function delegate(list)
  return {
    OnGetItemName = function(item) return item.index % 10 == 0 and "Header" or "Row" end,
    OnGetItemTag = function(item) return "item" .. item.index end,
    OnItemEnter = function(item)
      local parts = item:Export({})
      if item.prefabName == "Header" then
        parts.title.text = text("list.section", item.index // 10 + 1)
        parts.spin:Play(0)
      else
        parts.label.text = text("list.item", item.index)
        parts.background.color = item.index % 2 == 0 and CS.Color(0.84, 0.87, 0.94) or CS.Color(0.76, 0.81, 0.9)
        parts.count:UpdateNumTo(item.index * 7, 0, true)
      end
    end,
  }
end

-- Shows the screen over the title; the list and its state, or nil when it cannot be shown.
function ListScreen.show()
  local template = CS.XLoader.Load("list/list.prefab", "GameObject")
  if not template then
    print("list: the list screen could not be loaded")
    return nil
  end
  CS.UILocalize.textLocalizeFunc = function(key) return TEXTS[language][key] or key end
  spinFrames()
  local screen = CS.Object.Instantiate(template)
  local list = screen.transform:Find("List").gameObject:GetComponent("VirtualList")
  local heading = screen.transform:Find("Language").gameObject:GetComponent("Text")
  heading.text = text("list.title")
  list:SetDelegate(delegate(list))
  list:Fill(COUNT)
  print(string.format("list: %d items, item %d first in view", COUNT, list:GetItemByIndex(0).index))
  x_coroutine.create(function()
    for _ = 1, 12 do  -- a scripted scroll, 60 units a frame
      Yield()
      if IsNull(list) then return end
      list:MoveToPos(list:GetPos() + 60)
    end
    local wait = 0.1
    while not IsNull(list) do
      Yield(CS.WaitForSeconds(wait))
      wait = 2
      if IsNull(list) then break end
      language = language == "en" and "zh" or "en"
      heading.text = text("list.title")
      list:UpdateActiveItem()
      print("list: language " .. language .. ", position " .. math.floor(list:GetPos()))
    end
  end)
  return list
end

return ListScreen
