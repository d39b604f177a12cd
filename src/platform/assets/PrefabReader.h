#pragma once

#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "platform/engine/Object.h"

namespace engine {

class AssetLoadContext;
class GameObject;

// Reads scene-object trees from documents: prefabs ("type": "GameObject") and the roots of scene
// documents (see docs/asset-format.md). The trees it makes belong to no scene.
class PrefabReader {
 public:
  // The factory of "GameObject" documents: the root object is the document itself.
  static std::shared_ptr<Object> readPrefab(const rapidjson::Value& document, AssetLoadContext& context);
  // One object with its transform, components and children; none (after an error line) for bad input.
  static std::shared_ptr<GameObject> readObject(const rapidjson::Value& node, const std::string& defaultName,
                                                AssetLoadContext& context);
};

}  // namespace engine
