/*
 * Checks mesh arrays for agreement and stores them only when they pass. The check returns the
 * first problem it finds as text, which setData logs with the mesh's name.
 */
#include "platform/assets/Mesh.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/engine/Debug.h"

namespace engine {

std::string MeshData::check() const {
  const size_t n = vertices.size();
  for (const auto& v : vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return "a vertex position is not finite";
  auto length = [n](const char* what, size_t size) -> std::string {
    // An empty array means the attribute is absent, so with 4 vertices a size of 0 or 4 passes and
    // 3 is reported.
    if (size == 0 || size == n) return {};
    return fmt::format("{0} has {1} entries for {2} vertices", what, size, n);
  };
  for (const auto& problem : {length("normals", normals.size()), length("uv", uv[0].size()), length("uv2", uv[1].size()),
                              length("uv3", uv[2].size()), length("uv4", uv[3].size()),
                              length("colors32", colors32.size())})
    if (!problem.empty()) return problem;
  for (size_t s = 0; s < subMeshes.size(); ++s) {
    const auto& list = subMeshes[s];
    if (list.size() % 3 != 0) return fmt::format("sub-mesh {0} has {1} indices, not whole triangles", s, list.size());
    // Negative indices are tested before the cast, which would turn them into huge unsigned values
    // and garble the comparison.
    for (int32_t i : list)
      if (i < 0 || static_cast<size_t>(i) >= n)
        return fmt::format("sub-mesh {0} uses vertex {1} of {2}", s, i, n);
  }
  return {};
}

bool Mesh::setData(MeshData data) {
  if (std::string problem = data.check(); !problem.empty()) {
    Debug::LogError("[Mesh] {0}: {1}", name(), problem);
    return false;
  }
  data_ = std::move(data);
  return true;
}

const std::vector<int32_t>& Mesh::triangles(size_t subMesh) const {
  // Static, so the returned reference stays valid for a missing sub-mesh. A reference to a real
  // one points into the mesh's data and does not survive the next successful setData.
  static const std::vector<int32_t> none;
  return subMesh < data_.subMeshes.size() ? data_.subMeshes[subMesh] : none;
}

}  // namespace engine
