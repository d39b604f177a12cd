/*
 * Makes the shell's widgets available to screen documents by type name. registerWidgetComponents
 * pairs a type with one of the reader functions here when it has fields to load, and registers it
 * by name alone otherwise. A reader copies JSON fields into the component and returns false if one
 * was bad. References to other scene objects are stored only as paths at this stage.
 */
#include "shell/ui/WidgetComponents.h"

#include "platform/engine/ComponentRegistry.h"
#include "shell/ui/AnimButton.h"
#include "shell/ui/BGBestfit.h"
#include "shell/ui/BackfaceTrilCutter.h"
#include "platform/render/MeshComponents.h"
#include "shell/ui/ButtonBatchColor.h"
#include "shell/ui/ComponentFieldReaders.h"
#include "shell/ui/DoRotate.h"
#include "shell/ui/NumberGradualUpdate.h"
#include "shell/ui/PanelLoadingTip.h"
#include "shell/ui/TestFontAsset.h"
#include "shell/ui/UIClipMask.h"

namespace shell {
namespace {

using namespace fieldreaders;
using Context = engine::AssetLoadContext;

bool readNumberLabel(NumberGradualUpdate& n, const Json& f, Context& c) {
  const char* type = "NumberGradualUpdate";
  bool ok = readChoice(f, c, type, "format", NumberGradualUpdate::kFormatNames, n.format);
  // The read stands to the left of `&& ok` so that it runs even after an earlier failure: with a
  // bad "format" and a bad "maxUpdateTime", both are still read before the function returns false.
  // Writing `ok && read...` would skip the remaining fields.
  ok = readFlags(f, c, type, {{"showCapacity", &n.showCapacity}}) && ok;
  ok = readNumber(f, c, type, "maxUpdateTime", n.maxUpdateTime) && ok;
  return readPath(f, c, type, "popResponeTranform", n.popPath) && ok;
}

bool readBatchColor(ButtonBatchColor& b, const Json& f, Context& c) {
  return readPaths(f, c, "ButtonBatchColor", "BatchColors", b.batchColorPaths);
}

bool readAnimButton(AnimButton& b, const Json& f, Context& c) {
  bool ok = readChoice(f, c, "AnimButton", "buttonAnimType", AnimButton::kButtonAnimationtypeNames, b.buttonAnimType);
  return readPath(f, c, "AnimButton", "target", b.targetPath) && ok;
}

bool readDoRotate(DoRotate& r, const Json& f, Context& c) {
  bool ok = readNumber(f, c, "DoRotate", "speed", r.speed);
  return readChoice(f, c, "DoRotate", "ease", tween::kEaseNames, r.ease) && ok;
}

bool readLoadingTip(PanelLoadingTip& p, const Json& f, Context& c) {
  const char* type = "PanelLoadingTip";
  bool ok = readPath(f, c, type, "tipPrefeb", p.tipPath);
  ok = readPaths(f, c, type, "hideWhenLoading", p.hidePaths) && ok;
  return readText(f, c, type, "loadingText", p.loadingText) && ok;
}

bool readCutter(BackfaceTrilCutter& b, const Json& f, Context& c) {
  bool ok = readPaths(f, c, "BackfaceTrilCutter", "parentList", b.parentPaths);
  // The field is optional: when it is absent, the component keeps the direction it was built with
  // and `ok` is unchanged.
  if (auto it = f.FindMember("backfaceDirection"); it != f.MemberEnd()) {
    const Json& v = it->value;
    // The size is tested before any element is touched, and the loop stops at the first bad one.
    // [0, 90, 0] passes, while [0, 90] and [0, "90", 0] do not.
    bool good = v.IsArray() && v.Size() == 3;
    for (rapidjson::SizeType i = 0; good && i < 3; ++i) good = v[i].IsNumber() && std::isfinite(v[i].GetDouble());
    // Assigned only once the whole triple has passed, so a bad value never leaves a half-written
    // direction. The else branch uses a comma expression to report the error and then yield false.
    if (good) b.backfaceDirection = {v[0].GetFloat(), v[1].GetFloat(), v[2].GetFloat()};
    else ok = (c.error("BackfaceTrilCutter.backfaceDirection must be [x, y, z] degrees"), false);
  }
  return ok;
}

}  // namespace

void registerWidgetComponents() {
  render::registerMeshComponents();
  using engine::ComponentRegistry;
  addComponent<NumberGradualUpdate>("NumberGradualUpdate", readNumberLabel);
  addComponent<ButtonBatchColor>("ButtonBatchColor", readBatchColor);
  addComponent<AnimButton>("AnimButton", readAnimButton);
  // Registered without a reader, since this type takes no fields from a document here.
  ComponentRegistry::registerType<UIClipMask>("UIClipMask");
  ComponentRegistry::registerType<BGBestfit>("BGBestfit");
  addComponent<DoRotate>("DoRotate", readDoRotate);
  addComponent<PanelLoadingTip>("PanelLoadingTip", readLoadingTip);
  ComponentRegistry::registerType<TestFontAsset>("TestFontAsset");
  addComponent<BackfaceTrilCutter>("BackfaceTrilCutter", readCutter);
}

}  // namespace shell
