#include "shell/lua/LuaHelperComponents.h"

#include <string>

#include "platform/assets/AssetLoadContext.h"
#include "platform/assets/ComponentFields.h"
#include "platform/engine/ComponentRegistry.h"
#include "shell/lua/ObjectsExporter.h"

namespace shell {
namespace {

using Json = rapidjson::Value;

std::string text(const Json& v) { return std::string(v.GetString(), v.GetStringLength()); }

using Paths = std::vector<std::pair<size_t, ObjectsExporter::PathReference>>;

bool readMono(size_t index, const Json& entry, std::vector<engine::Ref<engine::Object>>& refs, Paths& paths,
              engine::AssetLoadContext& context) {
  if (entry.IsNull()) return true;
  if (entry.IsString()) {
    paths.push_back({index, {text(entry), {}}});
    return true;
  }
  if (engine::AssetLoadContext::isReference(entry)) {
    auto asset = context.resolve(entry);
    if (!asset) return false;  // the context named what is missing
    refs[index] = asset;
    return true;
  }
  if (entry.IsObject() && entry.HasMember("path") && entry["path"].IsString() &&
      (!entry.HasMember("component") || entry["component"].IsString())) {
    paths.push_back({index, {text(entry["path"]), entry.HasMember("component") ? text(entry["component"]) : ""}});
    return true;
  }
  context.error("ObjectsExporter.monos[{0}] must be a path, {{\"path\", \"component\"}}, an asset reference or null",
                index);
  return false;
}

bool readObjectsExporter(engine::Component& component, const Json& fields, engine::AssetLoadContext& context) {
  auto* exporter = dynamic_cast<ObjectsExporter*>(&component);
  if (!exporter || !fields.IsObject()) {
    context.error("ObjectsExporter: \"fields\" must be an object");
    return false;
  }
  bool ok = true;
  if (fields.HasMember("names")) {
    const Json& names = fields["names"];
    bool valid = names.IsArray();
    for (rapidjson::SizeType i = 0; valid && i < names.Size(); ++i) valid = names[i].IsString();
    if (valid) {
      exporter->names.clear();
      for (const auto& n : names.GetArray()) exporter->names.push_back(text(n));
    } else {
      context.error("ObjectsExporter.names must be a list of texts");
      ok = false;
    }
  }
  if (fields.HasMember("monos")) {
    const Json& monos = fields["monos"];
    if (monos.IsArray()) {
      std::vector<engine::Ref<engine::Object>> refs(monos.Size());
      Paths paths;
      for (rapidjson::SizeType i = 0; i < monos.Size(); ++i) ok = readMono(i, monos[i], refs, paths, context) && ok;
      exporter->setMonos(std::move(refs));
      for (auto& [index, path] : paths) exporter->setPathReference(index, std::move(path));
    } else {
      context.error("ObjectsExporter.monos must be a list");
      ok = false;
    }
  }
  if (fields.HasMember("isDestroyed")) {
    if (fields["isDestroyed"].IsBool()) exporter->isDestroyed = fields["isDestroyed"].GetBool();
    else {
      context.error("ObjectsExporter.isDestroyed must be true or false");
      ok = false;
    }
  }
  return ok;
}

}  // namespace

void registerLuaHelperComponents() {
  engine::ComponentRegistry::registerType<ObjectsExporter>("ObjectsExporter");
  engine::ComponentFields::add<ObjectsExporter>(readObjectsExporter);
}

}  // namespace shell
