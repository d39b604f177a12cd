/*
 * Binds the shell's UI components to the names documents use and turns the JSON "fields" of a
 * document into their members. registerShellUiComponents is the entry point: it registers the
 * types and hands over a reader for the components that take fields here. A reader gets the
 * component, the JSON object and the load context, and a field that is absent keeps its default. A
 * bad value is reported through the context and reading goes on, so one load can show several
 * mistakes; the result is false once something was wrong.
 */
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
#include "shell/ui/WidgetComponents.h"
#include "shell/ui/ComponentFieldReaders.h"

namespace shell {
namespace {

using Json = rapidjson::Value;
using namespace fieldreaders;

// Reads what is there and right; a field of the wrong kind is an error line and keeps its default.
bool readFPSDisplayer(engine::Component& component, const Json& fields, engine::AssetLoadContext& context) {
  auto* fps = dynamic_cast<FPSDisplayer*>(&component);
  if (!fps || !fields.IsObject()) {
    context.error("FPSDisplayer: \"fields\" must be an object");
    return false;
  }
  bool ok = true;
  // Logs the line and marks the whole read as failed, while the fields after it are still read.
  auto wrong = [&](const char* field, const char* wanted) {
    context.error("FPSDisplayer.{0} must be {1}", field, wanted);
    ok = false;
  };
  if (fields.HasMember("startRect")) {
    const Json& r = fields["startRect"];
    bool valid = r.IsArray() && r.Size() == 4;
    // The loop stops at the first bad entry, and the rectangle is taken whole or not at all: [10,
    // 10, 75, "50"] leaves startRect as it was.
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
    // IsInt is false for a number written with a fraction, so 2.0 is refused as well.
    if (fields["nbDecimal"].IsInt()) fps->nbDecimal = fields["nbDecimal"].GetInt();
    else wrong("nbDecimal", "a whole number");
  }
  return ok;
}

bool readUILocalize(UILocalize& l, const Json& fields, engine::AssetLoadContext& context) {
  bool ok = readFlags(fields, context, "UILocalize", {{"is_sprite", &l.is_sprite}});
  // readText stands before "&& ok" so that it runs even when a flag was wrong; the other way
  // round, the key would be skipped.
  return readText(fields, context, "UILocalize", "key", l.key) && ok;
}

bool readSpriteAnimation(UGUISpriteAnimation& a, const Json& fields, engine::AssetLoadContext& context) {
  bool ok = readFlags(fields, context, "UGUISpriteAnimation", {{"Foward", &a.Foward}, {"Loop", &a.Loop}});
  if (fields.HasMember("FPS")) {
    const Json& f = fields["FPS"];
    // 0 is refused because the animation waits 1 / FPS seconds between frames. The comma
    // expression logs the error and then yields false for ok.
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
  ok = readPath(fields, context, type, "emptyTipTextPrefeb", l.emptyTipPath) && ok;
  ok = readChoice(fields, context, type, "layoutType", VirtualList::kLayoutTypeNames, l.layoutType) && ok;
  if (fields.HasMember("cellCount")) {
    // At least 1, since the list divides item indexes by the number of cells.
    if (fields["cellCount"].IsInt() && fields["cellCount"].GetInt() >= 1) l.cellCount = fields["cellCount"].GetInt();
    else ok = (context.error("VirtualList.cellCount must be a whole number, 1 or more"), false);
  }
  if (fields.HasMember("modelList")) {
    const Json& models = fields["modelList"];
    // Returns before the list is touched, so templates set earlier stay; the fields read above
    // keep their new values.
    if (!models.IsArray()) return (context.error("VirtualList.modelList must be a list"), false);
    // The document's list replaces the present one. A bad entry is reported and left out, and the
    // good ones keep their order.
    l.modelList.clear();
    for (const auto& m : models.GetArray()) {
      auto info = std::make_shared<VirtualList::PrefabInfo>();
      if (!m.IsObject() || !readText(m, context, "VirtualList.modelList", "model", info->modelPath.path) ||
          !info->modelPath.set() || !readNumber(m, context, "VirtualList.modelList", "defaultSize", info->defaultSize)) {
        // The doubled braces are format escapes and print as single ones.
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
  // This reader takes the base Component and does its own cast, so it is added directly; the
  // readers below take the concrete type and go through addComponent.
  engine::ComponentFields::add<FPSDisplayer>(readFPSDisplayer);
  addComponent<UILocalize>("UILocalize", readUILocalize);
  addComponent<VirtualList>("VirtualList", readVirtualList);
  addComponent<UGUISpriteAnimation>("UGUISpriteAnimation", readSpriteAnimation);
  registerWidgetComponents();
}

}  // namespace shell
