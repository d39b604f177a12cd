#pragma once

namespace engine {

// Describes for Lua the asset types that loads hand to content (Sprite, SpriteAtlas, Texture2D,
// AudioClip, TextAsset, Material, ScriptableAsset), so that each reaches Lua as its own class with the
// members of Object (name, Destroy). Describing again is harmless.
void describeAssetTypes();

}  // namespace engine
