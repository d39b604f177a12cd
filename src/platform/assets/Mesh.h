#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/gtc/type_precision.hpp>

#include "platform/assets/Asset.h"

namespace engine {

// The arrays of a triangle mesh. Every per-vertex array other than the positions is either empty or as
// long as the positions; every sub-mesh is a list of triangles, three vertex indices each.
struct MeshData {
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec3> normals;
  std::array<std::vector<glm::vec2>, 4> uv;  // UV sets 0 to 3
  std::vector<glm::u8vec4> colors32;         // RGBA bytes
  std::vector<std::vector<int32_t>> subMeshes;

  // What is inconsistent ("" when nothing is): a per-vertex array of another length, a sub-mesh whose
  // length is not a multiple of 3, an index outside the vertices, a non-finite number.
  std::string check() const;
};

// A mesh asset: its arrays are replaced whole and checked, so a drawn or cut mesh is always consistent.
class Mesh : public Asset {
 public:
  static constexpr const char* kTypeName = "Mesh";
  using Asset::Asset;

  const MeshData& data() const { return data_; }
  // Replaces the arrays; false, with an error line naming the mesh and the fault, when they do not agree
  // (the mesh then keeps what it had).
  bool setData(MeshData data);
  size_t vertexCount() const { return data_.vertices.size(); }
  size_t subMeshCount() const { return data_.subMeshes.size(); }
  // The triangle list of a sub-mesh; empty for one that does not exist.
  const std::vector<int32_t>& triangles(size_t subMesh) const;

 private:
  MeshData data_;
};

}  // namespace engine
