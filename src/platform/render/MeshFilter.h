#pragma once

#include <memory>

#include "platform/engine/Component.h"

namespace engine {
class Mesh;
}

namespace render {

// Holds the mesh its object's MeshRenderer draws.
class MeshFilter : public engine::Component {
 public:
  const std::shared_ptr<engine::Mesh>& sharedMesh() const { return sharedMesh_; }
  void setSharedMesh(std::shared_ptr<engine::Mesh> mesh) { sharedMesh_ = std::move(mesh); }

 private:
  std::shared_ptr<engine::Mesh> sharedMesh_;
};

}  // namespace render
