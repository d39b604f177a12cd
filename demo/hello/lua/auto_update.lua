-- The hello content: a line, a prefab and a sprite out of bundles, a bundle scene, a short wait, quit.
print("hello: the content is running")

x_coroutine.create(function()
  local prefab = CS.XLoader.Load("prefab/hello.prefab", "GameObject")
  print("hello: prefab " .. (prefab and prefab.name or "missing"))

  local sprite
  Yield(CS.XLoader.LoadAsync("imagev1/hello.png", "Sprite", function(loaded) sprite = loaded end))
  print("hello: sprite " .. (sprite and sprite.name or "missing"))

  local entered = false
  Yield(CS.XLoader.LoadSceneAsync("Hello", function(active) entered = active end))
  print("hello: scene Hello " .. (entered and "loaded" or "not loaded"))

  Yield(CS.WaitForSeconds(0.1))
  print("hello: done")
  CS.Application.Quit()
end)
