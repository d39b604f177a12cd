#pragma once

#include <rapidjson/document.h>

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/AssetLoadContext.h"
#include "platform/assets/ComponentFields.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EnumNames.h"
#include "platform/ui/ObjectPath.h"

namespace shell::fieldreaders {

// Small readers of the fields the shell's UI components take from documents: each reads a field when it
// is there and of its kind; a wrong one is an error line through the context and keeps its default.
using Json = rapidjson::Value;

template <class T>
using FieldReader = bool (*)(T&, const Json&, engine::AssetLoadContext&);

// The reader of a component type: the fields must be an object on a component of that type.
template <class T>
inline engine::ComponentFields::Reader typed(const char* type, FieldReader<T> read) {
  return [type, read](engine::Component& component, const Json& fields, engine::AssetLoadContext& context) {
    auto* typedComponent = dynamic_cast<T*>(&component);
    if (!typedComponent || !fields.IsObject()) {
      context.error("{0}: \"fields\" must be an object", type);
      return false;
    }
    return read(*typedComponent, fields, context);
  };
}

// Registers T under `name` with the component registry, and `read` as the reader of its fields.
template <class T>
inline void addComponent(const char* name, FieldReader<T> read) {
  engine::ComponentRegistry::registerType<T>(name);
  engine::ComponentFields::add(name, typed<T>(name, read));
}

// Each named field, when present, must be of its kind; a wrong one is an error line and keeps its default.
inline bool readFlags(const Json& fields, engine::AssetLoadContext& context, const char* type,
               std::initializer_list<std::pair<const char*, bool*>> flags) {
  bool ok = true;
  for (auto [name, flag] : flags) {
    if (!fields.HasMember(name)) continue;
    if (fields[name].IsBool()) {
      *flag = fields[name].GetBool();
    } else {
      context.error("{0}.{1} must be true or false", type, name);
      ok = false;
    }
  }
  return ok;
}

inline bool readNumber(const Json& fields, engine::AssetLoadContext& context, const char* type, const char* name, float& out) {
  if (!fields.HasMember(name)) return true;
  const Json& v = fields[name];
  if (v.IsNumber() && std::isfinite(v.GetDouble())) {
    out = v.GetFloat();
    return true;
  }
  context.error("{0}.{1} must be a finite number", type, name);
  return false;
}

inline bool readText(const Json& fields, engine::AssetLoadContext& context, const char* type, const char* name, std::string& out) {
  if (!fields.HasMember(name)) return true;
  if (fields[name].IsString()) {
    out = fields[name].GetString();
    return true;
  }
  context.error("{0}.{1} must be a text", type, name);
  return false;
}

// A path (text) to an object of the component's tree.
inline bool readPath(const Json& fields, engine::AssetLoadContext& context, const char* type, const char* name,
                     ui::ObjectPath& out) {
  return readText(fields, context, type, name, out.path);
}

inline bool readPaths(const Json& fields, engine::AssetLoadContext& context, const char* type, const char* name,
                      std::vector<ui::ObjectPath>& out) {
  if (!fields.HasMember(name)) return true;
  const Json& v = fields[name];
  bool valid = v.IsArray();
  for (rapidjson::SizeType i = 0; valid && i < v.Size(); ++i) valid = v[i].IsString();
  if (!valid) {
    context.error("{0}.{1} must be a list of paths", type, name);
    return false;
  }
  out.clear();
  for (const auto& p : v.GetArray()) out.push_back({p.GetString()});
  return true;
}

// One of the enumeration's names.
template <class E, size_t N>
bool readChoice(const Json& fields, engine::AssetLoadContext& context, const char* type, const char* name,
                const engine::EnumNames<E, N>& names, E& out) {
  if (!fields.HasMember(name)) return true;
  const Json& v = fields[name];
  if (auto value = v.IsString() ? engine::enumValue(names, {v.GetString(), v.GetStringLength()}) : std::nullopt) {
    out = *value;
    return true;
  }
  context.error("{0}.{1} must be one of {2}", type, name, engine::enumNameList(names));
  return false;
}

}  // namespace shell::fieldreaders
