/*
 * Lets documents create and fill the two mesh components: registration ties each type to a name
 * and to a reader that checks the JSON and calls the setters. A field that is absent leaves the
 * component as it was. A bad one is reported to the load context and makes the reader return
 * false, while good fields beside it stay set.
 */
#include "platform/render/MeshComponents.h"

#include "platform/assets/AssetLoadContext.h"
#include "platform/assets/ComponentFields.h"
#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace render {
namespace {

using Json = rapidjson::Value;

// Sets one asset field through `set`, from whose parameter the asset type A is deduced. A missing
// key counts as success; a value that is no reference, or does not resolve to an A, is reported
// and leaves the component unchanged.
template <class C, class A>
bool readAsset(C& component, const Json& fields, engine::AssetLoadContext& context, const char* type,
               const char* key, void (C::*set)(std::shared_ptr<A>)) {
  auto it = fields.FindMember(key);
  if (it == fields.MemberEnd()) return true;
  auto asset = engine::AssetLoadContext::isReference(it->value) ? context.resolveAs<A>(it->value) : nullptr;
  if (!asset) {
    context.error("{0}.{1} must be a reference to a {2}", type, key, A::kTypeName);
    return false;
  }
  (component.*set)(std::move(asset));
  return true;
}

bool readFilter(engine::Component& c, const Json& fields, engine::AssetLoadContext& context) {
  auto* filter = dynamic_cast<MeshFilter*>(&c);
  if (!filter || !fields.IsObject()) return (context.error("MeshFilter: \"fields\" must be an object"), false);
  return readAsset(*filter, fields, context, "MeshFilter", "mesh", &MeshFilter::setSharedMesh);
}

bool readRenderer(engine::Component& c, const Json& fields, engine::AssetLoadContext& context) {
  auto* renderer = dynamic_cast<MeshRenderer*>(&c);
  if (!renderer || !fields.IsObject()) return (context.error("MeshRenderer: \"fields\" must be an object"), false);
  // The result is kept instead of returned at once, so a bad material does not hide a bad
  // sortingOrder.
  bool ok = readAsset(*renderer, fields, context, "MeshRenderer", "material", &MeshRenderer::setSharedMaterial);
  if (auto it = fields.FindMember("sortingOrder"); it != fields.MemberEnd()) {
    // RapidJSON's IsInt is false for 2.0 as well as 1.5, and for integers beyond 32 bits, so all
    // of these are reported.
    if (it->value.IsInt()) renderer->sortingOrder = it->value.GetInt();
    else ok = (context.error("MeshRenderer.sortingOrder must be a whole number"), false);
  }
  return ok;
}

}  // namespace

void registerMeshComponents() {
  engine::ComponentRegistry::registerType<MeshFilter>("MeshFilter");
  engine::ComponentFields::add<MeshFilter>(readFilter);
  engine::ComponentRegistry::registerType<MeshRenderer>("MeshRenderer");
  engine::ComponentFields::add<MeshRenderer>(readRenderer);
}

}  // namespace render
