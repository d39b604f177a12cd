/*
 * Builds a mesh from its JSON document, giving up at the first bad member. Flat number lists are
 * validated and read as floats, then regrouped into vectors; colours are narrowed to bytes and
 * sub-mesh indices are read as integers. Only when everything is gathered are the arrays checked
 * against each other, and the mesh object is created after that.
 */
#include "platform/assets/MeshReader.h"

#include <optional>
#include <string>

#include "platform/assets/AssetLoadContext.h"
#include "platform/assets/Mesh.h"

namespace engine {
namespace {

// The numbers of a flat list in groups of `width`; none when the member is there but is not one.
std::optional<std::vector<float>> flat(const rapidjson::Value& document, const char* key, size_t width,
                                       AssetLoadContext& context, bool& present) {
  present = false;
  auto it = document.FindMember(key);
  if (it == document.MemberEnd()) return std::vector<float>{};
  present = true;
  const auto& list = it->value;
  // Seven numbers in groups of 3 leave one over and are refused; an empty list passes. IsArray
  // comes first because Size is only valid on an array.
  bool good = list.IsArray() && list.Size() % width == 0;
  std::vector<float> out;
  if (good) out.reserve(list.Size());
  for (rapidjson::SizeType i = 0; good && i < list.Size(); ++i) {
    good = list[i].IsNumber();
    if (good) out.push_back(list[i].GetFloat());
  }
  if (!good) {
    context.error("mesh: \"{0}\" must be a list of numbers in groups of {1}", key, width);
    return std::nullopt;
  }
  return out;
}

// Relies on flat having checked the same group size: 1, 2, 3, 4, 5, 6 with N = 3 become (1, 2, 3)
// and (4, 5, 6).
template <class V, size_t N>
std::vector<V> grouped(const std::vector<float>& numbers) {
  std::vector<V> out(numbers.size() / N);
  for (size_t i = 0; i < out.size(); ++i)
    for (size_t k = 0; k < N; ++k) out[i][static_cast<int>(k)] = numbers[i * N + k];
  return out;
}

}  // namespace

std::shared_ptr<Object> readMesh(const rapidjson::Value& document, AssetLoadContext& context) {
  MeshData data;
  bool present = false;
  auto vertices = flat(document, "vertices", 3, context, present);
  auto normals = flat(document, "normals", 3, context, present);
  // Tests for a failed read, not for emptiness: a missing member yields an empty list and carries
  // on.
  if (!vertices || !normals) return nullptr;
  data.vertices = grouped<glm::vec3, 3>(*vertices);
  data.normals = grouped<glm::vec3, 3>(*normals);
  const char* uvKeys[] = {"uv", "uv2", "uv3", "uv4"};
  for (size_t s = 0; s < 4; ++s) {
    auto uv = flat(document, uvKeys[s], 2, context, present);
    if (!uv) return nullptr;
    data.uv[s] = grouped<glm::vec2, 2>(*uv);
  }
  auto colors = flat(document, "colors32", 4, context, present);
  if (!colors) return nullptr;
  for (size_t i = 0; i + 3 < colors->size(); i += 4) {
    glm::u8vec4 c;
    for (int k = 0; k < 4; ++k) {
      const float v = (*colors)[i + static_cast<size_t>(k)];
      // Written as a negated range so that NaN, which fails both comparisons, is refused too.
      // Fractions are accepted and truncated by the cast below: 127.9 is stored as 127.
      if (!(v >= 0 && v <= 255)) {
        context.error("mesh: \"colors32\" holds {0}, not a byte", v);
        return nullptr;
      }
      c[k] = static_cast<uint8_t>(v);
    }
    data.colors32.push_back(c);
  }
  if (auto it = document.FindMember("subMeshes"); it != document.MemberEnd()) {
    bool good = it->value.IsArray();
    for (rapidjson::SizeType s = 0; good && s < it->value.Size(); ++s) {
      const auto& list = it->value[s];
      good = list.IsArray();
      std::vector<int32_t> indices;
      for (rapidjson::SizeType i = 0; good && i < list.Size(); ++i) {
        // IsInt refuses numbers that do not fit 32 signed bits and those written with a fraction,
        // so 3.0 fails as well.
        good = list[i].IsInt();
        if (good) indices.push_back(list[i].GetInt());
      }
      data.subMeshes.push_back(std::move(indices));
    }
    if (!good) {
      context.error("mesh: \"subMeshes\" must be a list of lists of whole numbers");
      return nullptr;
    }
  }
  // Checked here although setData checks again, so that the error goes to the load context and no
  // mesh is made. The result of setData can then be ignored, as the same data has just passed.
  if (std::string problem = data.check(); !problem.empty()) {
    context.error("mesh: {0}", problem);
    return nullptr;
  }
  auto mesh = std::make_shared<Mesh>(context.defaultName());
  mesh->setData(std::move(data));
  return mesh;
}

}  // namespace engine
