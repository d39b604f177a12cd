/*
 * Builds reduced copies of meshes by dropping triangles that face a given direction. CutAll walks
 * each root, _Deal picks the meshes that qualify, and Cut filters the triangles, then renumbers
 * and copies the vertices still in use. Results are appended to the caller's list.
 */
#include "shell/ui/BackfaceTrilCutter.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/assets/Mesh.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace shell {

namespace {

// Cut copies positions, normals and the first two UV sets only, so a mesh with more UV sets or
// colours is refused here and does not lose them silently.
bool accepted(const engine::MeshData& d) {
  return !d.vertices.empty() && !d.normals.empty() && !d.uv[0].empty() && !d.uv[1].empty() && d.uv[2].empty() &&
         d.uv[3].empty() && d.colors32.empty();
}

}  // namespace

glm::vec3 BackfaceTrilCutter::directionOf(const glm::vec3& eulerDegrees) {
  engine::Transform t;
  t.setLocalEulerAngles(eulerDegrees);
  return t.localRotation() * glm::vec3(0, 0, 1);
}

void BackfaceTrilCutter::Awake() {
  for (const auto& path : parentPaths)
    if (auto* go = path.resolve(*gameObject(), "BackfaceTrilCutter.parentList")) parentList.push_back(engine::refOf(go));
}

void BackfaceTrilCutter::CutAll(std::vector<std::shared_ptr<engine::Mesh>>& output) const {
  const glm::vec3 direction = directionOf(backfaceDirection);
  for (const auto& root : parentList)
    if (root) _Deal(*root, direction, output);
}

void BackfaceTrilCutter::_Deal(const engine::GameObject& go, const glm::vec3& direction,
                               std::vector<std::shared_ptr<engine::Mesh>>& output) const {
  auto* filter = go.GetComponent<render::MeshFilter>();
  const engine::Mesh* mesh = filter ? filter->sharedMesh().get() : nullptr;
  // A refused mesh is logged, but the walk still goes on to its children.
  if (go.GetComponent<render::MeshRenderer>() && mesh) {
    if (accepted(mesh->data())) output.push_back(Cut(*mesh, go.transform()->rotation(), direction));
    else engine::Debug::LogError("格式错误：{0}", go.name());
  }
  // Children in order; a copy of the list, so a child destroyed on the way cannot shift it.
  std::vector<engine::Ref<engine::GameObject>> children;
  for (int i = 0; i < go.transform()->childCount(); ++i)
    children.push_back(engine::refOf(go.transform()->GetChild(i)->gameObject()));
  for (const auto& child : children)
    if (child) _Deal(*child, direction, output);
}

std::shared_ptr<engine::Mesh> BackfaceTrilCutter::Cut(const engine::Mesh& mesh, const glm::quat& rotation,
                                                      const glm::vec3& direction) {
  const engine::MeshData& in = mesh.data();
  const size_t n = in.vertices.size();
  std::vector<int32_t> tris = mesh.triangles(0);
  size_t t = tris.size();
  for (size_t k = 0; k + 2 < t; k += 3) {
    const glm::vec3 sum = in.normals[static_cast<size_t>(tris[k])] + in.normals[static_cast<size_t>(tris[k + 1])] +
                          in.normals[static_cast<size_t>(tris[k + 2])];
    // For three equal unit normals the sum has length 3, so the triangle goes when the cosine of
    // its angle to direction is at least 1/3, within about 70 degrees. Writing -1 in the first
    // index marks the whole triangle.
    if (glm::dot(rotation * sum, direction) >= 1.0f) tris[k] = -1;
  }
  // A removed triangle's place is taken by the last one, examined in its turn.
  std::vector<uint32_t> uses(n, 0);
  for (size_t k = 0; k < t;) {
    if (tris[k] == -1) {
      tris[k] = tris[t - 3];
      tris[k + 1] = tris[t - 2];
      tris[k + 2] = tris[t - 1];
      t -= 3;
      // k stays put because the triangle moved in may be marked too. Vertices are counted only for
      // triangles that stay.
      continue;
    }
    for (size_t j = 0; j < 3; ++j) ++uses[static_cast<size_t>(tris[k + j])];
    k += 3;
  }
  // New numbers from the highest old vertex still in use down.
  std::vector<int32_t> renumber(n, -1);
  // With five vertices of which 1 and 4 are used, 4 becomes 0 and 1 becomes 1; unused ones keep
  // -1.
  int32_t next = 0;
  for (size_t i = n; i-- > 0;)
    if (uses[i] > 0) renumber[i] = next++;

  engine::MeshData out;
  const auto kept = static_cast<size_t>(next);
  out.vertices.resize(kept);
  out.normals.resize(kept);
  out.uv[0].resize(kept);
  out.uv[1].resize(kept);
  for (size_t i = 0; i < n; ++i) {
    if (renumber[i] < 0) continue;
    const auto j = static_cast<size_t>(renumber[i]);
    out.vertices[j] = in.vertices[i];
    out.normals[j] = in.normals[i];
    out.uv[0][j] = in.uv[0][i];
    out.uv[1][j] = in.uv[1][i];
  }
  // Only the first t indices are live; those after them are leftovers of the removal. If every
  // triangle was cut, the result is an empty mesh, not null.
  out.subMeshes.emplace_back(t);
  for (size_t k = 0; k < t; ++k) out.subMeshes[0][k] = renumber[static_cast<size_t>(tris[k])];
  auto cut = std::make_shared<engine::Mesh>("_meshName");
  cut->setData(std::move(out));
  return cut;
}

}  // namespace shell
