-- The game as the application package ships it (content version 1).
local Game = {}

local function childNames(object)
  local names = {}
  local transform = object.transform
  for i = 0, transform.childCount - 1 do names[#names + 1] = transform:GetChild(i).gameObject.name end
  return table.concat(names, ", ")
end

function Game.start()
  x_coroutine.create(function()
    print("game: content version " .. CS.XLoader.CurrentCheckList.Version .. " (the shipped game) is running")
    local banner = CS.XLoader.Load("prefab/banner.prefab", "GameObject")
    print("game: banner " .. (banner and banner.name .. " (" .. childNames(banner) .. ")" or "missing"))
    Yield(CS.WaitForSeconds(0.2))
    print("game: done")
    CS.Application.Quit()
  end)
end

return Game
