/*
 * Builds a detached GameObject tree from JSON by recursion; both public functions start readTree
 * at depth 0 and differ in where the root's default name comes from. For a node, readTree creates
 * the object, then applies transform, components, children, layer and active flag in that order.
 * Errors have two weights: a malformed transform, component list, child list or child node yields
 * null and discards the whole tree, while a bad component or layer is logged and the object is
 * kept.
 */
#include "platform/assets/PrefabReader.h"

#include <array>
#include <optional>

#include "platform/assets/AssetLoadContext.h"
#include "platform/assets/ComponentFields.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Transform.h"

namespace engine {
namespace {

// Deeper trees are refused rather than risking the stack.
constexpr int kMaxDepth = 128;
constexpr const char* kDefaultObjectName = "GameObject";

// The value must already be known to be an object, since RapidJSON asserts otherwise. Null means
// the key is absent; a JSON null comes back as a non-null pointer.
const rapidjson::Value* member(const rapidjson::Value& object, const char* key) {
  auto it = object.FindMember(key);
  return it == object.MemberEnd() ? nullptr : &it->value;
}

// Accepts an array of exactly N numbers, integers included. Absent and malformed input both give
// nullopt, so a caller that must tell them apart also has to look at the pointer it passed in.
template <size_t N>
std::optional<std::array<float, N>> numbers(const rapidjson::Value* value) {
  if (!value || !value->IsArray() || value->Size() != N) return std::nullopt;
  std::array<float, N> out{};
  for (rapidjson::SizeType i = 0; i < N; ++i) {
    if (!(*value)[i].IsNumber()) return std::nullopt;
    out[i] = (*value)[i].GetFloat();
  }
  return out;
}

bool readTransform(const rapidjson::Value& node, Transform& transform, const std::string& objectName,
                   AssetLoadContext& context) {
  if (!node.IsObject()) {
    context.error("object {0}: \"transform\" must be an object", objectName);
    return false;
  }
  const rapidjson::Value* position = member(node, "position");
  const rapidjson::Value* rotation = member(node, "rotation");
  const rapidjson::Value* scale = member(node, "scale");
  auto p = numbers<3>(position);
  auto r = numbers<4>(rotation);
  auto s = numbers<3>(scale);
  // A part that is present but did not convert is an error, while an absent one keeps the
  // transform's current value. The three are checked before the first setter runs, so a scale of
  // [1, 2] leaves position and rotation untouched as well.
  if ((position && !p) || (rotation && !r) || (scale && !s)) {
    context.error("object {0}: transform needs position [x, y, z], rotation [x, y, z, w], scale [x, y, z]",
                  objectName);
    return false;
  }
  if (p) transform.setLocalPosition({(*p)[0], (*p)[1], (*p)[2]});
  // The document stores x, y, z, w but the glm constructor takes w first, hence index 3 in front.
  // Normalising lets the file hold a non-unit quaternion: [0, 0, 0, 2] becomes the identity.
  if (r) transform.setLocalRotation(glm::normalize(glm::quat((*r)[3], (*r)[0], (*r)[1], (*r)[2])));
  if (s) transform.setLocalScale({(*s)[0], (*s)[1], (*s)[2]});
  return true;
}

// Adds one component. A bad component costs only itself (an error line): an unregistered type is
// left out, a component whose fields its reader refuses keeps its defaults, and the object still loads.
void readComponent(const rapidjson::Value& node, GameObject& object, AssetLoadContext& context) {
  const rapidjson::Value* type = node.IsObject() ? member(node, "type") : nullptr;
  if (!type || !type->IsString()) {
    context.error("object {0}: every component needs a \"type\"", object.name());
    return;
  }
  std::string typeName(type->GetString(), type->GetStringLength());
  if (typeName == "Transform") {
    context.error("object {0}: the transform is given by \"transform\", not as a component", object.name());
    return;
  }
  auto component = ComponentRegistry::create(typeName);
  if (!component) {
    context.error("object {0}: component type {1} is not registered; left out", object.name(), typeName);
    return;
  }
  // Set before attach, so the component already has its enabled state when it joins the object. A
  // value that is not a boolean is ignored without an error line.
  if (const rapidjson::Value* enabled = member(node, "enabled"); enabled && enabled->IsBool()) {
    component->setEnabled(enabled->GetBool());
  }
  // Attached before its fields are read, so the reader receives a component that already belongs
  // to its object, and a refused one never reaches a reader.
  if (!object.attach(component)) {
    context.error("object {0}: component {1} cannot be added; left out", object.name(), typeName);
    return;
  }
  const rapidjson::Value* fields = member(node, "fields");
  if (!fields) return;
  const ComponentFields::Reader* reader = ComponentFields::find(typeName);
  if (!reader) {
    // A type without a reader is reported only if there is something to lose; an empty "fields"
    // object passes silently.
    if (fields->IsObject() && fields->MemberCount() > 0) {
      context.error("object {0}: component {1} has no field reader; its fields are ignored", object.name(),
                    typeName);
    }
    return;
  }
  // The component stays attached when its reader fails, with whatever the reader had set by then.
  if (!(*reader)(*component, *fields, context)) {
    context.error("object {0}: the fields of component {1} cannot be read", object.name(), typeName);
  }
}

std::shared_ptr<GameObject> readTree(const rapidjson::Value& node, const std::string& defaultName,
                                     AssetLoadContext& context, int depth) {
  if (!node.IsObject()) {
    context.error("a scene object must be a JSON object");
    return nullptr;
  }
  // The root is depth 0, so a node at depth 128 is still read and one at 129 makes the whole tree
  // fail.
  if (depth > kMaxDepth) {
    context.error("objects are nested deeper than {0} levels", kMaxDepth);
    return nullptr;
  }
  // The default serves when "name" is missing or not a string; an empty string in the document is
  // taken as given.
  std::string name = defaultName;
  if (const rapidjson::Value* n = member(node, "name"); n && n->IsString())
    name.assign(n->GetString(), n->GetStringLength());
  auto object = GameObject::CreateDetached(name);
  if (const rapidjson::Value* transform = member(node, "transform")) {
    if (!readTransform(*transform, *object->transform(), name, context)) return nullptr;
  }
  if (const rapidjson::Value* components = member(node, "components")) {
    if (!components->IsArray()) {
      context.error("object {0}: \"components\" must be an array", name);
      return nullptr;
    }
    for (const auto& component : components->GetArray()) readComponent(component, *object, context);
  }
  if (const rapidjson::Value* children = member(node, "children")) {
    if (!children->IsArray()) {
      context.error("object {0}: \"children\" must be an array", name);
      return nullptr;
    }
    for (const auto& childNode : children->GetArray()) {
      auto child = readTree(childNode, kDefaultObjectName, context, depth + 1);
      // One unreadable child fails its parent, and so on up to the root, so callers never get a
      // tree with children silently missing.
      if (!child) return nullptr;
      // The child's own subtree is complete before it is parented, so the tree is joined from the
      // leaves upwards.
      child->transform()->SetParent(object->transform(), false);
    }
  }
  if (const rapidjson::Value* layer = member(node, "layer")) {
    // Integers are used directly and strings are looked up by name. Other JSON types, such as 1.5
    // or true, become -1 and so share the error for an index out of range.
    int index = layer->IsInt() ? layer->GetInt() : layer->IsString() ? Layers::NameToLayer(layer->GetString()) : -1;
    if (index < 0 || index >= Layers::kCount) {
      context.error("object {0}: \"layer\" must be a layer name or 0 to 31; it stays on Default", name);
    } else {
      object->setLayer(index);
    }
  }
  // Applied last, once components and children are in place. A value that is not a boolean is
  // ignored.
  if (const rapidjson::Value* active = member(node, "active"); active && active->IsBool()) {
    object->SetActive(active->GetBool());
  }
  return object;
}

}  // namespace

std::shared_ptr<Object> PrefabReader::readPrefab(const rapidjson::Value& document,
                                                 AssetLoadContext& context) {
  // The document is itself the root node, so its "name", "components" and other keys sit beside
  // its "type".
  return readTree(document, context.defaultName(), context, 0);
}

std::shared_ptr<GameObject> PrefabReader::readObject(const rapidjson::Value& node,
                                                     const std::string& defaultName,
                                                     AssetLoadContext& context) {
  return readTree(node, defaultName, context, 0);
}

}  // namespace engine
