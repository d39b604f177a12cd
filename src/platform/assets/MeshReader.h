#pragma once

#include <memory>

#include <rapidjson/document.h>

namespace engine {

class AssetLoadContext;
class Object;

// Reads a mesh document:
//   {"type": "Mesh", "vertices": [x, y, z, ...], "normals": [x, y, z, ...], "uv": [u, v, ...],
//    "uv2": [...], "uv3": [...], "uv4": [...], "colors32": [r, g, b, a, ...] (bytes),
//    "subMeshes": [[i0, i1, i2, ...], ...]}
// Flat number lists; every array but the positions is optional. None, with an error line, for arrays of
// the wrong shape or that do not agree.
std::shared_ptr<Object> readMesh(const rapidjson::Value& document, AssetLoadContext& context);

}  // namespace engine
