#pragma once

namespace shell {

// Describes the loader for Lua: CS.XLoader with its static operations and CurrentCheckList; CS.XChecklist
// with its lookups, records (CS.XChecklist.Bundle, .Script, .SceneRecord, .SpritePack, .BundlePackRule),
// CreateFromData, CreateEmpty and Save, and its enumerations (CS.XChecklist.Location.Data, ...); and the
// asset types that loads deliver.
//
// An asset type is a type name as the asset layer registers it ("GameObject", "Sprite", "SpriteAtlas",
// "Texture2D", "AudioClip", "TextAsset", ...) or the class itself (CS.GameObject); nil or "Object" takes
// whatever the path holds:
//   local prefab = CS.XLoader.Load("ui/main.prefab", CS.GameObject)
//   CS.XLoader.LoadAsync("imagev1/icon.png", "Sprite", function(sprite) ... end)
//   CS.XLoader.LoadAsync("ui/main.prefab", function(asset) ... end)
// LoadMulti and LoadMultiAsync give an array with one slot per path, nil where a load failed; its length
// is the number of paths whatever the holes: `r.n` and `#r` both give it.
//   local mod = CS.XLoader.CurrentCheckList:GetPack("mod_pvp")
//   if mod and mod.location == CS.XChecklist.Location.Undownload then print(mod.size) end
// The asynchronous operations return a frame-task handle that Lua can wait on with Yield.
// Describing again is harmless.
void registerAssetClasses();

}  // namespace shell
