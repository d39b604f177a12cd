#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/render/DrawSource.h"
#include "platform/render/TriangleRasterizer.h"

namespace engine {
class Material;
}

namespace render {

// Draws the mesh of its object's MeshFilter with every camera whose culling mask holds the object's
// layer: its triangles in world space, furthest first, tinted by the vertex colours and the material's
// "_Color", textured by its "_MainTex" (UV set 0), and lit from the camera by their normals. Every
// sub-mesh is drawn.
class MeshRenderer : public engine::Component, public DrawSource {
 public:
  const std::shared_ptr<engine::Material>& sharedMaterial() const { return sharedMaterial_; }
  void setSharedMaterial(std::shared_ptr<engine::Material> material) { sharedMaterial_ = std::move(material); }
  int sortingOrder = 0;

  void OnEnable() override { DrawSources::add(this); }
  void OnDisable() override { DrawSources::remove(this); }

  DrawSpace space() const override { return DrawSpace::World; }
  int layer() const override;
  bool active() const override { return isActiveAndEnabled(); }
  void collect(const View& view, DrawList& out) override;

 private:
  std::shared_ptr<engine::Material> sharedMaterial_;
  // What the last collect handed the draw list; it lives until the next.
  TriangleList triangles_;
};

}  // namespace render
