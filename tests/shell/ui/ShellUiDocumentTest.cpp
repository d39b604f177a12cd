/*
 * Loads a screen prefab from a bundle written on the spot and checks that component names in its
 * JSON become the shell's own components, with their fields set. Registration comes before the
 * load, because it ties those names to the classes. A field of the wrong type is logged and keeps
 * its default, while the other fields are still applied.
 */
#include <gtest/gtest.h>

#include "platform/assets/AssetBundle.h"
#include "platform/assets/AssetTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/testing/World.h"
#include "shell/ui/FPSDisplayer.h"
#include "shell/ui/PointerEventHander.h"
#include "shell/ui/ShellUiComponents.h"
#include "support/LogCapture.h"

namespace {

TEST(ShellUiDocumentTest, ScreensNameTheShellsComponentsAndSetTheOverlaysFields) {
  shell::registerShellUiComponents();
  engine::testing::World world;
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  auto file = assettest::writeBundle(dir, "screens", {{"assets/bundledres/ui/hud.prefab", R"(
    {"type": "GameObject", "name": "Hud", "components": [
       {"type": "PointerEventHander"},
       {"type": "FPSDisplayer", "fields": {"startRect": [10, 20, 90, 40], "updateColor": false, "nbDecimal": 1,
                                           "frequency": 1.5, "allowDrag": "no"}}]})"}});
  auto bundle = engine::AssetBundle::LoadFromFile(file.path, file.offset);
  ASSERT_TRUE(bundle);
  // The asset is asked for without the "assets/bundledres/" prefix under which it was written.
  auto prefab = bundle->LoadAsset<engine::GameObject>("ui/hud.prefab");
  ASSERT_TRUE(prefab);
  EXPECT_TRUE(log.containsError("FPSDisplayer.allowDrag must be true or false"));
  EXPECT_TRUE(prefab->GetComponent<shell::PointerEventHander>());
  auto* fps = prefab->GetComponent<shell::FPSDisplayer>();
  ASSERT_TRUE(fps);
  // The four numbers are x, y, width and height, so 10 is the first and 40 the last.
  EXPECT_EQ(fps->startRect.x, 10);
  EXPECT_EQ(fps->startRect.height, 40);
  EXPECT_FALSE(fps->updateColor);
  EXPECT_TRUE(fps->allowDrag);  // the wrong value leaves the default
  EXPECT_EQ(fps->nbDecimal, 1);
  EXPECT_FLOAT_EQ(fps->frequency, 1.5f);
}

}  // namespace
