/*
 * Writes small JSON prefab documents into temporary bundles, loads them and checks the component
 * fields that result. The component classes are registered first, because the documents refer to
 * them by name, and the log capture exists before the load so that it sees what loading reports. A
 * field with a wrong value is logged without stopping the load or the fields beside it. The second
 * test also instantiates its prefab, to see that tree paths in the document lead to objects of the
 * copy.
 */
#include <gtest/gtest.h>

#include "platform/assets/AssetBundle.h"
#include "platform/assets/AssetTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/testing/World.h"
#include "shell/ui/FPSDisplayer.h"
#include "shell/ui/PointerEventHander.h"
#include "shell/ui/ShellUiComponents.h"
#include "shell/ui/AnimButton.h"
#include "shell/ui/DoRotate.h"
#include "shell/ui/NumberGradualUpdate.h"
#include "shell/ui/PanelLoadingTip.h"
#include "shell/ui/UGUISpriteAnimation.h"
#include "shell/ui/UILocalize.h"
#include "platform/engine/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiComponents.h"
#include "support/LogCapture.h"

namespace {

TEST(ShellUiDocumentTest, ScreensNameTheShellsComponentsAndSetTheOverlaysFields) {
  shell::registerShellUiComponents();
  engine::testing::World world;
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  // One value is wrong on purpose: allowDrag is the string "no" where a boolean is needed.
  auto file = assettest::writeBundle(dir, "screens", {{"assets/bundledres/ui/hud.prefab", R"(
    {"type": "GameObject", "name": "Hud", "components": [
       {"type": "PointerEventHander"},
       {"type": "FPSDisplayer", "fields": {"startRect": [10, 20, 90, 40], "updateColor": false, "nbDecimal": 1,
                                           "frequency": 1.5, "allowDrag": "no"}}]})"}});
  auto bundle = engine::AssetBundle::LoadFromFile(file.path, file.offset);
  ASSERT_TRUE(bundle);
  // The asset is asked for without the "assets/bundledres/" that starts its path in the bundle.
  auto prefab = bundle->LoadAsset<engine::GameObject>("ui/hud.prefab");
  ASSERT_TRUE(prefab);
  EXPECT_TRUE(log.containsError("FPSDisplayer.allowDrag must be true or false"));
  EXPECT_TRUE(prefab->GetComponent<shell::PointerEventHander>());
  auto* fps = prefab->GetComponent<shell::FPSDisplayer>();
  ASSERT_TRUE(fps);
  // The four numbers are x, y, width and height, so 10 comes first and 40 last.
  EXPECT_EQ(fps->startRect.x, 10);
  EXPECT_EQ(fps->startRect.height, 40);
  EXPECT_FALSE(fps->updateColor);
  EXPECT_TRUE(fps->allowDrag);  // the wrong value leaves the default
  EXPECT_EQ(fps->nbDecimal, 1);
  EXPECT_FLOAT_EQ(fps->frequency, 1.5f);
}

TEST(ShellUiDocumentTest, WidgetsTakeTheirSettingsAndTreePathsFromDocuments) {
  ui::registerUiComponents();
  shell::registerShellUiComponents();
  engine::testing::World world;
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  // Two values are wrong on purpose: is_sprite is the number 1, which is not taken as true, and
  // "Bouncy" is not one of the accepted animation names. The keys must match the C++ field names
  // letter for letter, Foward and popResponeTranform included.
  auto file = assettest::writeBundle(dir, "widgets", {{"assets/bundledres/ui/panel.prefab", R"(
    {"type": "GameObject", "name": "Panel", "components": [
       {"type": "RectTransform"},
       {"type": "UILocalize", "fields": {"key": "title", "is_sprite": 1}},
       {"type": "UGUISpriteAnimation", "fields": {"FPS": 12, "Loop": true, "Foward": false}},
       {"type": "DoRotate", "fields": {"speed": 2, "ease": "OutBack"}},
       {"type": "NumberGradualUpdate", "fields": {"format": "Comma", "maxUpdateTime": 0.5, "popResponeTranform": "Icon"}},
       {"type": "PanelLoadingTip", "fields": {"tipPrefeb": "Icon", "hideWhenLoading": ["Icon"], "loadingText": "Wait"}},
       {"type": "AnimButton", "fields": {"buttonAnimType": "Bouncy", "target": "Icon"}}],
     "children": [{"type": "GameObject", "name": "Icon", "components": [{"type": "RectTransform"}]}]})"}});
  auto bundle = engine::AssetBundle::LoadFromFile(file.path, file.offset);
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<engine::GameObject>("ui/panel.prefab");
  ASSERT_TRUE(prefab);
  EXPECT_TRUE(log.containsError("UILocalize.is_sprite must be true or false"));
  EXPECT_TRUE(log.containsError("AnimButton.buttonAnimType must be one of None, Elastic, Back"));
  auto* copy = engine::GameObject::Instantiate(*prefab);
  // The comparisons below are by pointer against the copy's own Icon, so a reference still leading
  // to the prefab's Icon would fail.
  auto* icon = copy->transform()->Find("Icon")->gameObject();
  EXPECT_EQ(copy->GetComponent<shell::UILocalize>()->key, "title");
  auto* anim = copy->GetComponent<shell::UGUISpriteAnimation>();
  EXPECT_FLOAT_EQ(anim->FPS, 12);
  EXPECT_TRUE(anim->Loop);
  EXPECT_FALSE(anim->Foward);
  EXPECT_EQ(copy->GetComponent<shell::DoRotate>()->ease, tween::Ease::OutBack);
  auto* number = copy->GetComponent<shell::NumberGradualUpdate>();
  EXPECT_EQ(number->format, shell::NumberGradualUpdate::Format::Comma);
  // The same path "Icon" fills fields of different kinds: a transform here, an element of a list
  // of objects in hideWhenLoading, and a transform again in AnimButton's target, which is set
  // although buttonAnimType beside it was refused.
  EXPECT_EQ(number->popResponeTranform->gameObject(), icon);
  auto* tip = copy->GetComponent<shell::PanelLoadingTip>();
  EXPECT_EQ(tip->loadingText, "Wait");
  ASSERT_EQ(tip->hideWhenLoading.size(), 1u);
  EXPECT_EQ(tip->hideWhenLoading[0].get(), icon);
  EXPECT_EQ(copy->GetComponent<shell::AnimButton>()->target.get(), icon->transform());
}

}  // namespace
