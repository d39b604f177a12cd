#pragma once

namespace shell {

// Describes the loader for Lua: CS.XLoader with its static operations and CurrentCheckList, and
// CS.XChecklist (Version, SetVersion) with its enumerations (CS.XChecklist.Location.Data, ...).
//
// Asset types travel as type-name strings, the names the asset layer registers: "GameObject",
// "Sprite", "SpriteAtlas", "Texture2D", "AudioClip", "TextAsset", ...; nil or "Object" takes whatever
// the path holds:
//   local prefab = CS.XLoader.Load("ui/main.prefab", "GameObject")
//   CS.XLoader.LoadAsync("imagev1/icon.png", "Sprite", function(sprite) ... end)
//   CS.XLoader.LoadAsync("ui/main.prefab", function(asset) ... end)
// The asynchronous operations return a frame-task handle that Lua can wait on with Yield.
// Describing again is harmless.
void registerAssetClasses();

}  // namespace shell
