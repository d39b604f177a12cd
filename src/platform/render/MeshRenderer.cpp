/*
 * Turns a mesh into a list of lit, depth-sorted triangles in target pixels and hands the draw list
 * one quad that bounds them. Each collect rebuilds triangles_ in place, and the quad only points
 * at that member. The renderer must therefore stay alive, and not collect again, until the quad
 * has been drawn.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <numeric>

#include <glm/glm.hpp>

#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/TextureSource.h"

namespace render {
namespace {

// Light from the camera (which looks along +z): full on a face turned to it, dimmer as it turns away.
constexpr float kAmbient = 0.35f;

}  // namespace

int MeshRenderer::layer() const { return gameObject() ? gameObject()->layer() : 0; }

void MeshRenderer::collect(const View& view, DrawList& out) {
  auto* filter = gameObject()->GetComponent<MeshFilter>();
  const engine::Mesh* mesh = filter ? filter->sharedMesh().get() : nullptr;
  if (!mesh || mesh->vertexCount() == 0) return;
  const engine::MeshData& data = mesh->data();
  const glm::mat4 world = transform()->localToWorldMatrix();
  // The inverse transpose keeps normals perpendicular to their faces under uneven scale: where x
  // is stretched by 2, a normal's x is halved.
  const glm::mat3 normalToWorld = glm::transpose(glm::inverse(glm::mat3(world)));
  glm::vec4 tint(1.0f);
  if (sharedMaterial_ && sharedMaterial_->HasProperty("_Color")) tint = sharedMaterial_->GetColor("_Color");

  triangles_.vertices.resize(data.vertices.size());
  // World z is kept aside for sorting, since the target position has only x and y.
  std::vector<float> depth(data.vertices.size());
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (size_t i = 0; i < data.vertices.size(); ++i) {
    const glm::vec3 p = glm::vec3(world * glm::vec4(data.vertices[i], 1.0f));
    TriangleVertex& v = triangles_.vertices[i];
    v.position = view.worldToTarget(p);
    depth[i] = p.z;
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
    v.uv = data.uv[0].empty() ? glm::vec2(0.0f) : data.uv[0][i];
    glm::vec4 c = tint;
    if (!data.colors32.empty()) c *= glm::vec4(data.colors32[i]) / 255.0f;
    float light = 1.0f;
    if (!data.normals.empty()) {
      const glm::vec3 n = normalToWorld * data.normals[i];
      const float len = glm::length(n);
      // A normal facing the camera has negative z: after division by its length, z = -1 gives 1, z
      // = -0.5 gives 0.35 + 0.65 * 0.5 = 0.675, and edge-on or turned away gives 0.35. A
      // zero-length normal also gets 0.35 instead of a division by zero.
      light = kAmbient + (1 - kAmbient) * (len > 0 ? std::max(0.0f, -n.z / len) : 0.0f);
    }
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    // Premultiplied, with light dimming the colour but not the alpha: white at alpha 0.5 and light
    // 0.675 becomes 0.3375 with alpha still 0.5.
    v.color = glm::vec4(glm::vec3(c) * light * a, a);
  }

  // Triangles of every sub-mesh, furthest (largest z) first.
  std::vector<uint32_t> order;
  // Three vertex indices per triangle, so triangle t owns all[3t] to all[3t + 2]; `order` sorts
  // only the triangle numbers.
  std::vector<uint32_t> all;
  for (size_t s = 0; s < mesh->subMeshCount(); ++s)
    for (int32_t i : mesh->triangles(s)) all.push_back(static_cast<uint32_t>(i));
  order.resize(all.size() / 3);
  std::iota(order.begin(), order.end(), 0u);
  // The sum of the three depths orders triangles just as their average would.
  auto far = [&](uint32_t t) { return depth[all[t * 3]] + depth[all[t * 3 + 1]] + depth[all[t * 3 + 2]]; };
  // Stable, so triangles at equal depth keep the mesh's order from frame to frame.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return far(a) > far(b); });
  triangles_.indices.clear();
  for (uint32_t t : order)
    for (int k = 0; k < 3; ++k) triangles_.indices.push_back(all[t * 3 + static_cast<size_t>(k)]);

  auto texture = sharedMaterial_ ? sharedMaterial_->GetTexture("_MainTex") : nullptr;
  triangles_.texture = texture ? TextureSource::of(*texture) : nullptr;
  if (triangles_.indices.empty()) return;

  // DrawList::add drops quads of zero area, so a mesh seen edge-on, where lo.x equals hi.x, is
  // given a width of one pixel.
  Quad q = Quad::axisAligned({lo.x, lo.y, std::max(hi.x - lo.x, 1.0f), std::max(hi.y - lo.y, 1.0f)});
  q.key.orderInLayer = sortingOrder;
  q.triangles = &triangles_;
  out.add(q);
}

}  // namespace render
