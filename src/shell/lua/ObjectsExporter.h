#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/luavm/Table.h"
#include "platform/luavm/Value.h"

namespace shell {

// Publishes named references to a template's parts (child objects, components, assets) so that Lua finds
// them by name, and keeps a scratch map of Lua values for the object. `monos[i]` belongs to `names[i]`.
// References written in a document as paths inside the object's tree are found when first asked for, in the
// tree the component then belongs to, so a copy of a template points into the copy.
class ObjectsExporter : public engine::Component {
 public:
  // A reference a document gives by path ("Title", "../Icon") and, optionally, the component type on the
  // object there ("Image"); an empty path is the object itself.
  struct PathReference {
    std::string path;
    std::string component;
  };

  ObjectsExporter() = default;
  ObjectsExporter(const ObjectsExporter& other);

  engine::Object* Get(const std::string& n);
  bool HasKey(const std::string& key) const;
  int32_t Length();
  luavm::Table ExportToLuaTable(const luavm::Table& tb);
  void SaveCache(const std::string& k, const luavm::Value& v) { cache[k] = v; }
  luavm::Value GetCache(const std::string& k) const;

  const std::vector<engine::Ref<engine::Object>>& getMonos();
  void setMonos(std::vector<engine::Ref<engine::Object>> refs);
  // A document's entry i: found in the object's tree when first asked for.
  void setPathReference(size_t index, PathReference reference);

  void remapReferences(const engine::CloneMap& map) override;

  std::vector<std::string> names;
  bool isDestroyed = false;
  std::map<std::string, luavm::Value, std::less<>> cache;

 private:
  void _ResolvePaths();

  std::vector<engine::Ref<engine::Object>> _monos;
  std::vector<std::optional<PathReference>> _pending;  // parallel to _monos; empty once resolved
};

}  // namespace shell
