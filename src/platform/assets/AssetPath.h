#pragma once

#include <string>
#include <string_view>

namespace engine {

// How an entry's bytes are read: chosen by the entry's extension (see docs/asset-format.md).
enum class EntryKind { Image, Audio, Text, Font, Scene, Document };

// Names of entries inside bundles. Entries are lower-cased paths under the bundled-resources root;
// lookups lower-case the name they are given, so callers may keep the case they have.
class AssetPath {
 public:
  static constexpr std::string_view kRoot = "assets/bundledres/";

  // ASCII letters lower-cased; other bytes (UTF-8 sequences included) unchanged.
  static std::string lower(std::string_view name);
  // The entry name of an asset path: "ImageV1/Icon.png" and "Assets/BundledRes/ImageV1/Icon.png" both
  // give "assets/bundledres/imagev1/icon.png".
  static std::string entryName(std::string_view assetPath);
  // Lower-cased extension with its point (".png"), or "" when the last segment has none.
  static std::string extension(std::string_view name);
  // The last segment without its extension: "a/b/hero.prefab" -> "hero".
  static std::string stem(std::string_view name);
  static EntryKind kindOf(std::string_view name);
};

}  // namespace engine
