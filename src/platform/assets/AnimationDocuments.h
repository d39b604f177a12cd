#pragma once

#include <memory>

#include <rapidjson/document.h>

#include "platform/engine/Object.h"

namespace engine {

class AssetLoadContext;

// The document side of animations: AnimationClip documents, and the Animation component's fields in
// prefabs (docs/asset-format.md).
class AnimationDocuments {
 public:
  static std::shared_ptr<Object> readClip(const rapidjson::Value& document, AssetLoadContext& context);
  // Registers the Animation component type and its fields reader; idempotent.
  static void registerAnimationComponent();
};

}  // namespace engine
