/*
 * Makes the shell's components creatable by name and lets asset documents fill in the frame-rate
 * overlay's settings. The registration ties a reader to the overlay's name; the reader checks each
 * field by itself, writes good values straight into the component and reports the others through
 * the load context.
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

namespace shell {
namespace {

using Json = rapidjson::Value;

// Reads what is there and right; a field of the wrong kind is an error line and keeps its default.
bool readFPSDisplayer(engine::Component& component, const Json& fields, engine::AssetLoadContext& context) {
  auto* fps = dynamic_cast<FPSDisplayer*>(&component);
  // A component of another type ends here too, as the cast then gives null.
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
    // `valid` is tested before each element, so nothing is indexed unless `r` is an array of four,
    // and the first bad element ends the loop.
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
    // Zero passes; -0.5 is reported and leaves the default in place.
    if (f.IsNumber() && std::isfinite(f.GetDouble()) && f.GetDouble() >= 0) fps->frequency = f.GetFloat();
    else wrong("frequency", "a number of seconds, 0 or more");
  }
  if (fields.HasMember("nbDecimal")) {
    // IsInt looks at how the number is written: 2 is taken, 2.0 is refused.
    if (fields["nbDecimal"].IsInt()) fps->nbDecimal = fields["nbDecimal"].GetInt();
    else wrong("nbDecimal", "a whole number");
  }
  // False after even one wrong field, though the fields that were right have already been stored.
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
  // The reader is filed under the same string as the type above; the two must change together.
  engine::ComponentFields::add("FPSDisplayer", readFPSDisplayer);
}

}  // namespace shell
