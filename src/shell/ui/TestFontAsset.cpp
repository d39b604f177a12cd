/*
 * Walks the transform tree depth first from the component's own object, logging an object's labels
 * before going down to its children.
 */
#include "shell/ui/TestFontAsset.h"

#include "platform/assets/Font.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Text.h"

namespace shell {

namespace {

void logLabels(const engine::GameObject& go) {
  for (ui::Text* label : go.GetComponents<ui::Text>()) {
    if (!label->supportRichText()) continue;
    // A label without a font is still logged, as "0 0".
    const auto& font = label->font();
    engine::Debug::LogError("{0} {1}", font ? font->instanceId() : 0, font ? font->fallbacks().size() : 0);
  }
  for (int i = 0; i < go.transform()->childCount(); ++i) logLabels(*go.transform()->GetChild(i)->gameObject());
}

}  // namespace

void TestFontAsset::Update() { logLabels(*gameObject()); }

}  // namespace shell
