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

bool readUILocalize(UILocalize& l, const Json& fields, engine::AssetLoadContext& context) {
  bool ok = readFlags(fields, context, "UILocalize", {{"is_sprite", &l.is_sprite}});
  if (fields.HasMember("key")) {
    if (fields["key"].IsString()) l.key = fields["key"].GetString();
    else ok = (context.error("UILocalize.key must be a text"), false);
  }
  return ok;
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
  engine::ComponentRegistry::registerType<UGUISpriteAnimation>("UGUISpriteAnimation");
  engine::ComponentFields::add("UGUISpriteAnimation", typed<UGUISpriteAnimation>("UGUISpriteAnimation", readSpriteAnimation));
}

}  // namespace shell
