#pragma once

#include <rapidjson/document.h>

#include <memory>

#include "platform/engine/Object.h"

namespace engine {

class AssetLoadContext;

// Factories of the built-in document types (see docs/asset-format.md for the documents they read).
class BuiltInAssetReaders {
 public:
  static std::shared_ptr<Object> readSprite(const rapidjson::Value& document, AssetLoadContext& context);
  static std::shared_ptr<Object> readSpriteAtlas(const rapidjson::Value& document, AssetLoadContext& context);
  static std::shared_ptr<Object> readMaterial(const rapidjson::Value& document, AssetLoadContext& context);
  // A font file ("file") with its fallback fonts ("fallbacks", in order) and face index ("faceIndex").
  static std::shared_ptr<Object> readFont(const rapidjson::Value& document, AssetLoadContext& context);
  // The generic config: every field kept, every reference resolved.
  static std::shared_ptr<Object> readConfig(const rapidjson::Value& document, AssetLoadContext& context);
};

}  // namespace engine
