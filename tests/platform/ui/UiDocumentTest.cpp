/*
 * Packs a JSON screen into an asset bundle, loads it as a prefab, instantiates it and taps its
 * button. Errors in single fields are logged while the rest of the screen still loads, so one
 * document serves both the good and the bad cases. The fixture supplies the world and the event
 * system, while the document brings its own canvas and raycaster.
 */
#include <gmock/gmock.h>

#include "platform/assets/AssetBundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiComponents.h"
#include "platform/assets/AssetTestSupport.h"
#include "platform/ui/UiFixture.h"
#include "support/LogCapture.h"

namespace uitest {
namespace {

// References are written as paths from the object that holds them: "." is OK itself and "Content"
// is the child of List. Bad holds a non-number in a colour, an unknown movement type and a path to
// no object, each expected to leave its own log message.
const char* kScreen = R"({"type":"GameObject","name":"Screen","layer":"UI","components":[
  {"type":"RectTransform"},
  {"type":"Canvas","fields":{"sortingOrder":2}},
  {"type":"CanvasScaler","fields":{"uiScaleMode":"ScaleWithScreenSize","referenceResolution":[200,150]}},
  {"type":"GraphicRaycaster"}],
 "children":[
  {"name":"OK","components":[
    {"type":"RectTransform","fields":{"anchorMin":[0.5,0.5],"anchorMax":[0.5,0.5],"sizeDelta":[50,20],
                                      "anchoredPosition":[0,0]}},
    {"type":"Image","fields":{"color":[1,0,0,1],"sprite":{"$asset":"ui/icon.png","$type":"Sprite"}}},
    {"type":"Button","fields":{"targetGraphic":".","colors":{"pressedColor":[0.5,0.5,0.5,1]}}}]},
  {"name":"List","components":[
    {"type":"RectTransform","fields":{"sizeDelta":[100,100]}},
    {"type":"ScrollRect","fields":{"content":"Content","horizontal":false,"movementType":"Clamped"}}],
   "children":[{"name":"Content","components":[{"type":"RectTransform"}]}]},
  {"name":"Bad","components":[
    {"type":"Image","fields":{"color":[1,"x",0,1]}},
    {"type":"ScrollRect","fields":{"movementType":"Bouncy","content":"Nowhere"}}]}]})";

TEST_F(UiTest, AScreenDocumentLoadsInstantiatesAndTakesClicks) {
  ui::registerUiComponents();
  testsupport::TempDir dir;
  // Capturing starts before the load, because the field errors are logged while the prefab is
  // read.
  testsupport::LogCapture log;
  auto file = assettest::writeBundle(dir, "screens",
                                     {{"assets/bundledres/ui/icon.png", assettest::makePng(4, 4)},
                                      {"assets/bundledres/ui/screen.prefab", kScreen}});
  auto bundle = engine::AssetBundle::LoadFromFile(file.path, file.offset);
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<engine::GameObject>("ui/screen.prefab");
  ASSERT_TRUE(prefab);
  EXPECT_TRUE(log.containsError("Image.color must be 4 finite numbers"));
  EXPECT_TRUE(log.containsError("ScrollRect.movementType must be one of Unrestricted, Elastic, Clamped"));

  auto* screen = engine::GameObject::Instantiate(*prefab);
  world.step();
  EXPECT_EQ(screen->layer(), 5);
  // Both axes give the ratio 2, so the blend between width and height does not matter here.
  EXPECT_NEAR(screen->GetComponent<ui::Canvas>()->scaleFactor(), 2.0f, 1e-4f);  // 400x300 over 200x150
  auto* ok = screen->transform()->Find("OK")->gameObject();
  auto* button = ok->GetComponent<ui::Button>();
  ASSERT_TRUE(button);
  // The reference must lead to the Image of this instance, not to the prefab's.
  EXPECT_EQ(button->targetGraphic(), ok->GetComponent<ui::Image>());
  EXPECT_TRUE(ok->GetComponent<ui::Image>()->sprite());
  EXPECT_EQ(button->colors().pressedColor, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  auto* scroll = screen->transform()->Find("List")->gameObject()->GetComponent<ui::ScrollRect>();
  EXPECT_EQ(scroll->content(), ui::RectTransform::of(screen->transform()->Find("List/Content")->gameObject()));
  EXPECT_EQ(scroll->movementType(), ui::ScrollRect::MovementType::Clamped);
  EXPECT_TRUE(log.containsError("content of Bad: there is no object at \"Nowhere\""));

  int clicks = 0;
  button->onClick().AddListener([&] { ++clicks; });
  tap({200, 150});  // the button's centre: the canvas centre on screen
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace uitest
