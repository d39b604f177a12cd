#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pack {

// What the build needs to know of one asset document (a prefab, material, atlas, config or scene): its
// type, the name a scene is loaded by, and the asset paths it references.
struct AssetDocument {
  std::string type;
  std::string sceneName;                // a scene's "name", else its file name without extension
  std::vector<std::string> references;  // "$asset" paths as written, in document order
  std::string atlas;                    // a Sprite's "atlas": the tag of the atlas it is packed in
  std::string tag;                      // a SpriteAtlas's "tag", else its file name without extension

  // The document of an entry; none with `error` when the bytes are not a JSON object with a string
  // "type", or a reference's path is not a string.
  static std::optional<AssetDocument> Parse(std::string_view bytes, std::string_view entryName,
                                            std::string& error);
};

}  // namespace pack
