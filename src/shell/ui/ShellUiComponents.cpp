#include "shell/ui/ShellUiComponents.h"

#include <cmath>
#include <string>

#include "platform/assets/AssetLoadContext.h"
#include "platform/assets/ComponentFields.h"
#include "platform/engine/ComponentRegistry.h"
#include "shell/ui/AnimationsEvents.h"
#include "shell/ui/DragEventHander.h"
#include "shell/ui/EventTriggerHander.h"
#include "shell/ui/FPSDisplayer.h"
#include "shell/ui/GuideHitzoneLayerCast.h"
#include "shell/ui/PointerEventHander.h"
#include "shell/ui/UGUISpriteAnimation.h"
#include "shell/ui/UILocalize.h"
#include "shell/ui/VirtualList.h"

namespace shell {
namespace {

using Json = rapidjson::Value;

// Reads what is there and right; a field of the wrong kind is an error line and keeps its default.
bool readFPSDisplayer(engine::Component& component, const Json& fields, engine::AssetLoadContext& context) {
  auto* fps = dynamic_cast<FPSDisplayer*>(&component);
  if (!fps || !fields.IsObject()) {
    context.error("FPSDisplayer: \"fields\" must be an object");
    return false;
  }
  bool ok = true;
  auto wrong = [&](const char* field, const char* wanted) {
    context.error("FPSDisplayer.{0} must be {1}", field, wanted);
    ok = false;
  };
  if (fields.HasMember("startRect")) {
    const Json& r = fields["startRect"];
    bool valid = r.IsArray() && r.Size() == 4;
    for (rapidjson::SizeType i = 0; valid && i < 4; ++i) valid = r[i].IsNumber() && std::isfinite(r[i].GetDouble());
    if (valid)
      fps->startRect = {r[0].GetFloat(), r[1].GetFloat(), r[2].GetFloat(), r[3].GetFloat()};
    else
      wrong("startRect", "[x, y, width, height] of finite numbers");
  }
  for (auto [name, flag] : {std::pair{"updateColor", &fps->updateColor}, std::pair{"allowDrag", &fps->allowDrag}}) {
    if (!fields.HasMember(name)) continue;
    if (fields[name].IsBool()) *flag = fields[name].GetBool();
    else wrong(name, "true or false");
  }
  if (fields.HasMember("frequency")) {
    const Json& f = fields["frequency"];
    if (f.IsNumber() && std::isfinite(f.GetDouble()) && f.GetDouble() >= 0) fps->frequency = f.GetFloat();
    else wrong("frequency", "a number of seconds, 0 or more");
  }
  if (fields.HasMember("nbDecimal")) {
    if (fields["nbDecimal"].IsInt()) fps->nbDecimal = fields["nbDecimal"].GetInt();
    else wrong("nbDecimal", "a whole number");
  }
  return ok;
}

template <class T>
using FieldReader = bool (*)(T&, const Json&, engine::AssetLoadContext&);

// The reader of a component type: the fields must be an object on a component of that type.
template <class T>
engine::ComponentFields::Reader typed(const char* type, FieldReader<T> read) {
  return [type, read](engine::Component& component, const Json& fields, engine::AssetLoadContext& context) {
    auto* typedComponent = dynamic_cast<T*>(&component);
    if (!typedComponent || !fields.IsObject()) {
      context.error("{0}: \"fields\" must be an object", type);
      return false;
    }
    return read(*typedComponent, fields, context);
  };
}

// Each named field, when present, must be of its kind; a wrong one is an error line and keeps its default.
bool readFlags(const Json& fields, engine::AssetLoadContext& context, const char* type,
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

bool readNumber(const Json& fields, engine::AssetLoadContext& context, const char* type, const char* name, float& out) {
  if (!fields.HasMember(name)) return true;
  const Json& v = fields[name];
  if (v.IsNumber() && std::isfinite(v.GetDouble())) {
    out = v.GetFloat();
    return true;
  }
  context.error("{0}.{1} must be a finite number", type, name);
  return false;
}

bool readText(const Json& fields, engine::AssetLoadContext& context, const char* type, const char* name, std::string& out) {
  if (!fields.HasMember(name)) return true;
  if (fields[name].IsString()) {
    out = fields[name].GetString();
    return true;
  }
  context.error("{0}.{1} must be a text", type, name);
  return false;
}

bool readUILocalize(UILocalize& l, const Json& fields, engine::AssetLoadContext& context) {
  bool ok = readFlags(fields, context, "UILocalize", {{"is_sprite", &l.is_sprite}});
  return readText(fields, context, "UILocalize", "key", l.key) && ok;
}

bool readSpriteAnimation(UGUISpriteAnimation& a, const Json& fields, engine::AssetLoadContext& context) {
  bool ok = readFlags(fields, context, "UGUISpriteAnimation", {{"Foward", &a.Foward}, {"Loop", &a.Loop}});
  if (fields.HasMember("FPS")) {
    const Json& f = fields["FPS"];
    if (f.IsNumber() && std::isfinite(f.GetDouble()) && f.GetDouble() > 0) a.FPS = f.GetFloat();
    else ok = (context.error("UGUISpriteAnimation.FPS must be a number above 0"), false);
  }
  return ok;
}

// Templates are objects of the screen, named by path from the list: {"model": "Templates/Row"}.
bool readVirtualList(VirtualList& l, const Json& fields, engine::AssetLoadContext& context) {
  const char* type = "VirtualList";
  bool ok = readFlags(fields, context, type, {{"useMask", &l.useMask}});
  for (auto [name, out] : {std::pair{"padingHead", &l.padingHead}, std::pair{"padingTail", &l.padingTail},
                           std::pair{"spacing", &l.spacing}, std::pair{"cellSpacing", &l.cellSpacing}})
    ok = readNumber(fields, context, type, name, *out) && ok;
  ok = readText(fields, context, type, "emptyStrKey", l.emptyStrKey) && ok;
  ok = readText(fields, context, type, "emptyTipTextPrefeb", l.emptyTipPath.path) && ok;
  if (fields.HasMember("layoutType")) {
    const Json& v = fields["layoutType"];
    if (v.IsString() && (v == "Horizontal" || v == "Vertical"))
      l.layoutType = v == "Vertical" ? VirtualList::VirtualListLayoutType::Vertical : VirtualList::VirtualListLayoutType::Horizontal;
    else ok = (context.error("VirtualList.layoutType must be \"Horizontal\" or \"Vertical\""), false);
  }
  if (fields.HasMember("cellCount")) {
    if (fields["cellCount"].IsInt() && fields["cellCount"].GetInt() >= 1) l.cellCount = fields["cellCount"].GetInt();
    else ok = (context.error("VirtualList.cellCount must be a whole number, 1 or more"), false);
  }
  if (fields.HasMember("modelList")) {
    const Json& models = fields["modelList"];
    if (!models.IsArray()) return (context.error("VirtualList.modelList must be a list"), false);
    l.modelList.clear();
    for (const auto& m : models.GetArray()) {
      auto info = std::make_shared<VirtualList::PrefabInfo>();
      if (!m.IsObject() || !readText(m, context, "VirtualList.modelList", "model", info->modelPath.path) ||
          !info->modelPath.set() || !readNumber(m, context, "VirtualList.modelList", "defaultSize", info->defaultSize)) {
        context.error("VirtualList.modelList entries must be {{\"model\": path, \"defaultSize\": number}}");
        ok = false;
        continue;
      }
      l.modelList.push_back(std::move(info));
    }
  }
  return ok;
}

}  // namespace

void registerShellUiComponents() {
  engine::ComponentRegistry::registerType<PointerEventHander>("PointerEventHander");
  engine::ComponentRegistry::registerType<DragEventHander>("DragEventHander");
  engine::ComponentRegistry::registerType<EventTriggerHander>("EventTriggerHander");
  engine::ComponentRegistry::registerType<AnimationsEvents>("AnimationsEvents");
  engine::ComponentRegistry::registerType<GuideHitzoneLayerCast>("GuideHitzoneLayerCast");
  engine::ComponentRegistry::registerType<FPSDisplayer>("FPSDisplayer");
  engine::ComponentFields::add("FPSDisplayer", readFPSDisplayer);
  engine::ComponentRegistry::registerType<UILocalize>("UILocalize");
  engine::ComponentFields::add("UILocalize", typed<UILocalize>("UILocalize", readUILocalize));
  engine::ComponentRegistry::registerType<VirtualList>("VirtualList");
  engine::ComponentFields::add("VirtualList", typed<VirtualList>("VirtualList", readVirtualList));
  engine::ComponentRegistry::registerType<UGUISpriteAnimation>("UGUISpriteAnimation");
  engine::ComponentFields::add("UGUISpriteAnimation", typed<UGUISpriteAnimation>("UGUISpriteAnimation", readSpriteAnimation));
}

}  // namespace shell
