#pragma once

namespace render {

// Registers MeshFilter and MeshRenderer by name, with their document fields:
//   {"type": "MeshFilter", "fields": {"mesh": {"$asset": "models/rock.mesh"}}}
//   {"type": "MeshRenderer", "fields": {"material": {"$asset": "materials/rock.mat"}, "sortingOrder": 0}}
// Idempotent.
void registerMeshComponents();

}  // namespace render
