-- The publishing channel's services, answered by the SDK stand-ins from the demo's scenario file
-- (demo/game/sdk-scenario.json): initialise, log in, report the role, watch a rewarded ad, buy.
local Sdk = {}

local MAX_FRAMES = 600

-- Inside a coroutine: waits until `done()` holds; false when it did not within MAX_FRAMES frames.
local function waitFor(done)
  for _ = 1, MAX_FRAMES do
    if done() then return true end
    Yield()
  end
  return done() and true or false
end

local function loginAndReport(quick)
  local login
  quick:LoginIn({
    OnLoginSuccess = function() login = "ok" end,
    OnLoginFailed = function() login = "failed" end,
  })
  if not waitFor(function() return login end) or login ~= "ok" then
    print("sdk: login " .. (login or "timed out"))
    return false
  end
  print(string.format("sdk: logged in as %s (uid %s)", quick:GetUserName(), quick:GetUserId()))
  local role = {
    gameRoleID = "r-" .. quick:GetUserId(), gameRoleName = "Wren", gameRoleLevel = 12, gameRoleBalance = 300,
    serverID = "1", serverName = "Brightwater", vipLevel = 2, partyName = "Lanterns",
    roleCreateTime = "1766000000", profession = "ranger",
  }
  quick:OnEnterGame(role)
  print(string.format("sdk: role %s (level %d) reported on %s, region %s", role.gameRoleName, role.gameRoleLevel,
    role.serverName, quick:GetConfigValue("server_region")))
  return true
end

local function watchAd()
  local ads = CS.GameSDK.GetAdsPlayers()[1]
  local ready, events = false, {}
  ads:InitData({
    OnReadyToPlay = function() ready = true end,
    OnPlayEvent = function(code) events[#events + 1] = code end,
  })
  CS.GameSDK.StartTradPlusAdPlayer("demo-app", "demo-rewarded")
  if not waitFor(function() return ready end) or not ads:Play() then
    print("sdk: no rewarded ad could be shown")
    return
  end
  local Code = CS.AdsPlayEventCode
  waitFor(function() return events[#events] == Code.Closed end)
  local names = { [Code.Show] = "shown", [Code.PlayFinished] = "reward earned", [Code.Closed] = "closed" }
  local seen = {}
  for i, code in ipairs(events) do seen[i] = names[code] or tostring(code) end
  print("sdk: rewarded ad " .. table.concat(seen, ", "))
end

local function buy(quick, outcome)
  quick:DoPay({
    goodsID = "gems_60", goodsName = "60 gems", goodsDesc = "A pouch of gems", quantifier = "pouch", count = 1,
    amount = 6, price = 6.0, cpOrderID = "cp-demo-1", extrasParams = "demo", callbackUrl = "",
    gameRoleID = "r-" .. quick:GetUserId(), gameRoleName = "Wren", serverID = "1", serverName = "Brightwater",
  })
  if not waitFor(function() return outcome.pay end) then outcome.pay = "timed out" end
  print("sdk: purchase " .. outcome.pay)
end

-- Inside a coroutine.
function Sdk.run()
  CS.GameSDK.Init(CS.GameObject("GameSDK"))
  local quick = CS.GameSDK.GetQuickSDK()
  local outcome = {}
  quick:DoSDKInit({
    OnInitSuccess = function() outcome.init = "initialised" end,
    OnInitFailed = function(message) outcome.init = "failed: " .. message end,
    OnPaySuccess = function(orderId, cpOrderId) outcome.pay = "paid: order " .. orderId .. " for " .. cpOrderId end,
    OnPayFailed = function(orderId) outcome.pay = "failed: order " .. orderId end,
    OnPayCancel = function(orderId) outcome.pay = "cancelled: order " .. orderId end,
  })
  waitFor(function() return outcome.init end)
  print(string.format("sdk: channel %s; all SDKs initialised: %s", outcome.init or "timed out",
    tostring(CS.GameSDK.IsAllSDKInitialized())))
  if outcome.init ~= "initialised" or not loginAndReport(quick) then return end
  watchAd()
  buy(quick, outcome)
  local applog = CS.GameSDK.GetBytedanceAppLogSDK()
  applog:Init("demo-app", "demo", false)
  applog:OnEventPurchase("gems", "60 gems", "gems_60", 1, "channel", "CNY", outcome.pay:find("^paid") ~= nil, 6)
end

return Sdk
