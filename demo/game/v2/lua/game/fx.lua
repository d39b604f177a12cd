-- Sound and effects of the title screen: the Play button clicks (a GameSound in the scene), a tap on it
-- fires a pooled sparkle with its own sound, and an ambient loop plays. The restart clears them all.
-- Headless, with nobody to tap, it rehearses instead: a muted moment (a click that stays silent), then a
-- click and a sparkle, printing their frames so that a listener to --audio-out can check the mix.
local Fx = {}

local Audio = CS.AudioMgr
local Effects = CS.EffectMgr

function Fx.attach()
  Audio.RegisterConfig(1001, "click", "sound/click.audio", true, false)
  Audio.RegisterConfig(1002, "ambient", "sound/ambient.audio", true, false)
  Effects.Instance:PreloadEffectPrefabs({ "fx/sparkle.effect" }, function() end)
end

-- A sparkle at a point of the screen (UI world units are screen pixels).
function Fx.tap(x, y)
  Effects.Generate(nil, CS.Vector3(x, y, 0), CS.Vector3(0, 0, 0), "fx/sparkle.effect", 0, 0, function(effect)
    if effect then effect:SetSortOrder("Default", 10) end
  end)
end

function Fx.startAmbient()
  Audio.Play("ambient")
end

function Fx.rehearse(play)
  local sound = play:GetComponent("GameSound")
  local at = play.transform.position
  Audio.Mute(true)
  local mutedFrom = CS.Time.frameCount
  sound:PlaySound()  -- silent, and leaves the click's player ready for the next play
  Yield(CS.WaitForSeconds(0.3))
  print(string.format("fx: muted from frame %d to frame %d", mutedFrom, CS.Time.frameCount))
  Audio.Mute(false)
  Yield(nil)
  print(string.format("fx: Play clicked at frame %d", CS.Time.frameCount))
  sound:PlaySound()
  Fx.tap(at.x, at.y)
  Yield(CS.WaitForSeconds(0.2))
  Fx.startAmbient()
end

return Fx
