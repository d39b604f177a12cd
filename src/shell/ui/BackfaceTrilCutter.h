#pragma once

#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/Component.h"
#include "platform/ui/ObjectPath.h"

namespace engine {
class GameObject;
class Mesh;
}  // namespace engine

namespace shell {

// A mesh tool: for every suitable static mesh under its roots, makes a copy without the triangles that
// face backfaceDirection (the side never seen) and without the vertices no triangle left uses. The
// sources are left as they are.
class BackfaceTrilCutter : public engine::Component {
 public:
  // Appends one new mesh per accepted mesh, roots in order and each tree depth first.
  void Awake() override;
  void CutAll(std::vector<std::shared_ptr<engine::Mesh>>& output) const;

  // The cut of one mesh seen with the world rotation `rotation` (Euler angles are not involved): the
  // triangles of sub-mesh 0 whose normal sum, rotated, reaches at least 1 along `direction` are dropped.
  static std::shared_ptr<engine::Mesh> Cut(const engine::Mesh& mesh, const glm::quat& rotation, const glm::vec3& direction);
  // The cut direction of `eulerDegrees`: the forward axis rotated by them.
  static glm::vec3 directionOf(const glm::vec3& eulerDegrees);

  std::vector<engine::Ref<engine::GameObject>> parentList;
  std::vector<ui::ObjectPath> parentPaths;  // as a document names the roots, found at Awake
  glm::vec3 backfaceDirection{0.0f};

 private:
  void _Deal(const engine::GameObject& go, const glm::vec3& direction,
             std::vector<std::shared_ptr<engine::Mesh>>& output) const;
};

}  // namespace shell
