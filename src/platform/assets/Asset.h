#pragma once

#include <string>

#include "platform/engine/Object.h"

namespace engine {

// Base of the asset types made here (textures, clips, sprites, atlases, materials, configs). Assets are
// owned by the AssetCache; users that keep an asset loaded hold a std::shared_ptr to it.
class Asset : public Object {
 public:
  using Object::Object;
};

}  // namespace engine
