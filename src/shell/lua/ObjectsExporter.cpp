#include "shell/lua/ObjectsExporter.h"

#include "platform/engine/CloneMap.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/ObjectPath.h"

namespace shell {

// The scratch values live and die with the component: a copy starts with none.
ObjectsExporter::ObjectsExporter(const ObjectsExporter& other)
    : engine::Component(other),
      names(other.names),
      isDestroyed(other.isDestroyed),
      _monos(other._monos),
      _pending(other._pending) {}

engine::Object* ObjectsExporter::Get(const std::string& n) {
  _ResolvePaths();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] != n) continue;
    if (i < _monos.size()) return _monos[i].get();
    engine::Debug::LogError("[ObjectsExporter.Get] {0}: the name \"{1}\" has no reference",
                            gameObject() ? gameObject()->name() : std::string(), n);
    return nullptr;
  }
  return nullptr;
}

bool ObjectsExporter::HasKey(const std::string& key) const {
  for (const auto& n : names)
    if (n == key) return true;
  return false;
}

int32_t ObjectsExporter::Length() { return static_cast<int32_t>(getMonos().size()); }

luavm::Table ObjectsExporter::ExportToLuaTable(const luavm::Table& tb) {
  _ResolvePaths();
  for (size_t i = 0; i < names.size(); ++i) {
    if (i >= _monos.size()) {
      engine::Debug::LogError("[ObjectsExporter.ExportToLuaTable] {0}: the name \"{1}\" has no reference",
                              gameObject() ? gameObject()->name() : std::string(), names[i]);
      break;
    }
    tb.set(names[i], _monos[i].get());
  }
  return tb;
}

luavm::Value ObjectsExporter::GetCache(const std::string& k) const {
  auto it = cache.find(k);
  return it == cache.end() ? luavm::Value() : it->second;
}

const std::vector<engine::Ref<engine::Object>>& ObjectsExporter::getMonos() {
  _ResolvePaths();
  return _monos;
}

void ObjectsExporter::setMonos(std::vector<engine::Ref<engine::Object>> refs) {
  _monos = std::move(refs);
  _pending.clear();
}

void ObjectsExporter::setPathReference(size_t index, PathReference reference) {
  if (_monos.size() <= index) _monos.resize(index + 1);
  if (_pending.size() <= index) _pending.resize(index + 1);
  _pending[index] = std::move(reference);
}

void ObjectsExporter::remapReferences(const engine::CloneMap& map) {
  for (auto& ref : _monos) ref = map.map(ref);
}

void ObjectsExporter::_ResolvePaths() {
  if (_pending.empty() || !gameObject()) return;
  for (size_t i = 0; i < _pending.size(); ++i) {
    if (!_pending[i]) continue;
    const PathReference& r = *_pending[i];
    engine::GameObject* go = ui::ObjectPath{r.path}.resolve(*gameObject(), "ObjectsExporter.monos");
    if (!go) continue;
    if (r.component.empty()) {
      _monos[i] = engine::refOf<engine::Object>(go);
    } else if (engine::Component* c = go->GetComponent(r.component)) {
      _monos[i] = engine::refOf<engine::Object>(c);
    } else {
      engine::Debug::LogError("[ObjectsExporter] {0}: \"{1}\" has no {2}", gameObject()->name(), r.path, r.component);
    }
  }
  _pending.clear();
}

}  // namespace shell
