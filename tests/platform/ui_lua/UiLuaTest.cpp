/*
 * Runs Lua scripts that build and use UI objects, and checks the results from Lua asserts as well
 * as from C++. A shared script creates a canvas with an image, a label and a button; tests add to
 * it, step the world and send touches through the normal input path. Scripts leave their objects
 * in Lua globals, which later scripts of the same test pick up. Other tests cover error messages
 * for bad arguments and what becomes of listeners once their Lua environment is gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/engine/testing/World.h"
#include "platform/luavm/Env.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui_lua/UiClasses.h"
#include "support/LogCapture.h"

namespace {

// A small screen built from Lua: a canvas, a background image, a label and a button whose clicks the
// global `clicks` counts. `node` makes a rectangle of a size centred at a point of the 400x300 screen.
const char* kScreen = R"(
  function node(name, parent, x, y, w, h)
    local go = CS.GameObject(name)
    if parent then go.transform:SetParent(parent.transform, false) end
    local rt = go:AddComponent("RectTransform")
    rt.anchorMin = CS.Vector2(0, 0)
    rt.anchorMax = CS.Vector2(0, 0)
    rt.sizeDelta = CS.Vector2(w, h)
    rt.anchoredPosition = CS.Vector2(x, y)
    return go, rt
  end
  canvasObject = CS.GameObject("Canvas")
  canvasObject:AddComponent("RectTransform")
  canvas = canvasObject:AddComponent("Canvas")
  canvasObject:AddComponent("GraphicRaycaster")
  CS.GameObject("EventSystem"):AddComponent("EventSystem")

  local background = node("Background", canvasObject, 200, 150, 400, 300)
  backgroundImage = background:AddComponent("Image")
  backgroundImage.color = CS.Color(0.2, 0.3, 0.4)
  backgroundImage.raycastTarget = false

  local title = node("Title", canvasObject, 200, 250, 300, 40)
  label = title:AddComponent("Text")
  label.text = "Hello"
  label.fontSize = 24
  label.alignment = CS.TextAnchor.MiddleCenter

  okObject, okRect = node("OK", canvasObject, 100, 100, 100, 50)
  okObject:AddComponent("Image")
  button = okObject:AddComponent("Button")
  clicks = 0
  function countClick() clicks = clicks + 1 end
  button.onClick:AddListener(countClick)
)";

// Each test gets a fresh world and Lua environment. The Lua screen is not built until a test calls
// `screen`.
class UiLuaTest : public ::testing::Test {
 protected:
  // The component and class registrations come before the environment is created, so they are in
  // place when the first script runs.
  UiLuaTest() {
    ui::registerUiComponents();
    uilua::registerUiClasses();
    engine::Screen::setResolution(400, 300);
    env = luavm::Env::create();
  }

  // A failed ASSERT leaves just this helper, not the test that called it, so later lines of the
  // test still run after a script error.
  void run(const std::string& code) {
    luavm::Result<> result = env->doString(code, "test");
    ASSERT_TRUE(result.ok()) << result.error();
  }
  // For scripts that must fail: returns the error text, or an empty string after recording a
  // failure if the script succeeded.
  std::string failure(const std::string& code) {
    luavm::Result<> result = env->doString(code, "test");
    EXPECT_FALSE(result.ok()) << "expected an error from: " << code;
    return result.ok() ? "" : result.error();
  }
  // Defines the globals and the `node` function that the other scripts use, then runs a frame so
  // the new objects are in place before any touch.
  void screen() {
    run(kScreen);
    world.step();
  }
  // Press and release are injected in separate frames, so the event system sees both phases.
  // Points are screen pixels, with y counted up from the bottom.
  void tap(glm::vec2 at) {
    engine::Input::injectTouches({{0, at, {0, 0}, engine::TouchPhase::Began, 1}});
    world.step();
    engine::Input::injectTouches({{0, at, {0, 0}, engine::TouchPhase::Ended, 1}});
    world.step();
  }
  // A missing or unconvertible global reads as -1, so it cannot be mistaken for zero clicks.
  int clicks() { return env->getGlobal<int>("clicks").value_or(-1); }
  // Needs the screen to exist, as neither lookup is checked for null.
  ui::Button* okButton() { return engine::GameObject::Find("OK")->GetComponent<ui::Button>(); }

  // Members are destroyed in reverse order: the environment goes first, while the world its
  // scripts refer to and the log are still there.
  testsupport::LogCapture log;
  engine::testing::World world;
  std::unique_ptr<luavm::Env> env;
};

// The button is 100x50 with its pivot in the centre, so its own rectangle starts at (-50, -25).
// Its world corners begin at the lower left, (50, 75), which makes the third one the upper right,
// (150, 125). Asking for a base class such as Selectable or Graphic must still yield an object of
// the concrete class.
TEST_F(UiLuaTest, ScreenBuiltFromLuaTakesClicks) {
  screen();
  // Components come back as their own classes, whatever name they are asked for by.
  run(R"(
    local function class(o) return getmetatable(o).__name end
    assert(class(okObject:GetComponent("Button")) == "Button")
    assert(class(okObject:GetComponent("Selectable")) == "Button")
    assert(class(okObject:GetComponent("Graphic")) == "Image")
    assert(class(okObject:GetComponent("RectTransform")) == "RectTransform")
    assert(class(CS.GameObject.Find("Title"):GetComponent("Graphic")) == "Text")
    assert(okObject:GetComponent("Button") == button)
    assert(button.image == okObject:GetComponent("Image"))
    assert(backgroundImage.color == CS.Color(0.2, 0.3, 0.4, 1))
    assert(label.text == "Hello" and label.fontSize == 24 and label.alignment == CS.TextAnchor.MiddleCenter)
    assert(okRect.rect == CS.Rect(-50, -25, 100, 50))
    local corners = okRect:GetWorldCorners()
    assert(#corners == 4 and corners[1] == CS.Vector3(50, 75, 0) and corners[3] == CS.Vector3(150, 125, 0))
    okRect:SetSizeWithCurrentAnchors(CS.RectTransform.Axis.Horizontal, 120)
    assert(okRect.sizeDelta == CS.Vector2(120, 50))

    -- A graphic brings its rectangle; a rectangle stands for its Transform as a parent.
    local badge = CS.GameObject("Badge")
    local badgeImage = badge:AddComponent("Image")
    local badgeRect = badge:GetComponent("RectTransform")
    assert(badgeRect and badgeImage.rectTransform == badgeRect)
    badgeRect:SetParent(okRect, false)
    assert(badgeRect.parent == okObject.transform and okRect.childCount == 1)
    badge.transform:SetParent(nil)
    CS.GameObject("Pin").transform:SetParent(okRect, false)
    assert(okRect:Find("Pin") ~= nil and okRect:GetChild(0).gameObject.name == "Pin")
  )");
  tap({100, 100});
  EXPECT_EQ(clicks(), 1);
  // The script has widened the button to 120, so it spans x = 40 to 160 and this point is well
  // outside.
  tap({300, 100});
  EXPECT_EQ(clicks(), 1) << "a tap beside the button";

  // Removal works by passing the same function value again, which is why the listener is a named
  // global rather than an inline function.
  run("button.onClick:RemoveListener(countClick)");
  tap({100, 100});
  EXPECT_EQ(clicks(), 1) << "removed";

  // Invoke calls both listeners without any pointer event: 1 + 1 + 10 = 12.
  run(R"(
    button.onClick:AddListener(countClick)
    button.onClick:AddListener(function() clicks = clicks + 10 end)
    button.onClick:Invoke()
  )");
  EXPECT_EQ(clicks(), 12);
  run("button.onClick:RemoveAllListeners()");
  tap({100, 100});
  EXPECT_EQ(clicks(), 12);
  // Checked from C++ too, so the listeners are gone from the control itself and not just silent in
  // Lua.
  EXPECT_EQ(okButton()->onClick().listenerCount(), 0u);

  // A listener that fails is logged with its control; the listeners after it still run.
  run(R"(
    button.onClick:AddListener(function() error("no such screen") end)
    button.onClick:AddListener(countClick)
  )");
  // The failing listener was added first, so the count rising from 12 to 13 shows that the call
  // went on past the error.
  tap({100, 100});
  EXPECT_EQ(clicks(), 13);
  EXPECT_TRUE(log.containsError("[Button] a listener of OK failed: "));
  EXPECT_TRUE(log.containsError("no such screen"));
}

// The toggle is switched off before the listener is added, so the first recorded change is the tap
// turning it on.
TEST_F(UiLuaTest, ToggleReportsEveryChange) {
  screen();
  run(R"(
    local go = node("Sound", canvasObject, 300, 100, 60, 60)
    go:AddComponent("Image")
    toggle = go:AddComponent("Toggle")
    toggle.isOn = false
    seen = {}
    toggle.onValueChanged:AddListener(function(on) seen[#seen + 1] = on end)
  )");
  world.step();
  tap({300, 100});
  // Assigning `isOn` from a script notifies just as a tap does; SetIsOnWithoutNotify changes the
  // state and leaves the list at two entries.
  run(R"(
    assert(toggle.isOn and #seen == 1 and seen[1] == true)
    toggle.isOn = false
    assert(#seen == 2 and seen[2] == false)
    toggle:SetIsOnWithoutNotify(true)
    assert(toggle.isOn and #seen == 2)
  )");
}

// The callback stores its argument in a global and a later script reads it, after the frame that
// dispatched the click is over. This works because Lua owns a copy; the mark set by Use is kept on
// that copy as well.
TEST_F(UiLuaTest, EventTriggerHandsLuaACopyOfTheEventData) {
  screen();
  run(R"(
    trigger = CS.GameObject.Find("Title"):AddComponent("EventTrigger")
    trigger:Callback(CS.EventTriggerType.PointerClick):AddListener(function(data)
      kept = data
      clickedAt = data.position
      data:Use()
    end)
  )");
  // A point inside the title but off its centre at (200, 250), so the position read back has to
  // come from the touch and not from the object.
  tap({210, 250});
  run(R"(
    assert(getmetatable(kept).__name == "PointerEventData")
    assert(clickedAt == CS.Vector2(210, 250) and kept.used)
    assert(kept.pointerPress == CS.GameObject.Find("Title"))
  )");
}

TEST_F(UiLuaTest, ScrollViewPositionReadAndSet) {
  screen();
  // The content is 400 high in a view of 100, which leaves 300 to scroll. It is centred in the
  // view, so it starts halfway.
  run(R"(
    local view, viewRect = node("View", canvasObject, 200, 150, 200, 100)
    view:AddComponent("Image")
    view:AddComponent("RectMask2D")
    local content = CS.GameObject("Content")
    content.transform:SetParent(view.transform, false)
    contentRect = content:AddComponent("RectTransform")
    contentRect.sizeDelta = CS.Vector2(200, 400)
    scroll = view:AddComponent("ScrollRect")
    scroll.content = contentRect
    scroll.horizontal = false
    scroll.movementType = CS.ScrollRect.MovementType.Clamped
    reported = {}
    scroll.onValueChanged:AddListener(function(p) reported[#reported + 1] = p end)
  )");
  world.step();
  // Position 1 aligns the top edges. From the centred start that takes half the scroll range
  // downwards, so the anchored y becomes -(400 - 100) / 2 = -150.
  run(R"(
    assert(math.abs(scroll.normalizedPosition.y - 0.5) < 1e-4, tostring(scroll.normalizedPosition))
    reported = {}
    scroll.verticalNormalizedPosition = 1
    assert(math.abs(scroll.normalizedPosition.y - 1) < 1e-4)
    assert(math.abs(contentRect.anchoredPosition.y + 150) < 1e-3, tostring(contentRect.anchoredPosition))
    scroll.velocity = CS.Vector2(0, 50)
    scroll:StopMovement()
    assert(scroll.velocity == CS.Vector2(0, 0))
  )");
  // The list was emptied before the position was set, so after this frame it must hold at least
  // one report, the last one with y = 1.
  world.step();
  run("assert(#reported >= 1 and math.abs(reported[#reported].y - 1) < 1e-4)");
}

// A listener can lose its environment in two ways: the environment is disposed and replaced, or it
// lives on but releases its callbacks. Either way the control must survive the next click without
// running the listener, and must accept new ones afterwards.
TEST_F(UiLuaTest, ListenerOfAGoneEnvironmentIsDroppedNotRun) {
  for (const bool dispose : {true, false}) {
    SCOPED_TRACE(dispose ? "disposed" : "callbacks released");
    // The objects belong to the world and outlive the disposed environment, so the second round
    // finds the screen already there.
    if (!engine::GameObject::Find("OK")) screen();
    // Looks the button up by name, since the globals of the screen script went with the first
    // environment.
    run(R"(
      CS.GameObject.Find("OK"):GetComponent("Button").onClick:AddListener(function()
        CS.Debug.Log("old environment heard the click")
      end)
    )");
    if (dispose) {
      env->dispose();
      env = luavm::Env::create();
    } else {
      env->releaseCallbacks();
    }
    // Cleared after the teardown, so the checks below see just what the click logs.
    log.clear();
    tap({100, 100});
    EXPECT_FALSE(log.contains("old environment heard the click"));
    EXPECT_FALSE(log.containsError("")) << "dropped silently";
    EXPECT_EQ(okButton()->onClick().listenerCount(), 0u)
        << "the first click after the environment went drops what it added";

    // A listener added after the loss runs once, which shows that clearing out the dead one did
    // not harm the event.
    run(R"(
      heard = 0
      CS.GameObject.Find("OK"):GetComponent("Button").onClick:AddListener(function() heard = heard + 1 end)
    )");
    tap({100, 100});
    EXPECT_EQ(env->getGlobal<int>("heard").value_or(-1), 1);
    // Leaves the button without listeners, so the count in the next round starts from zero.
    run("CS.GameObject.Find('OK'):GetComponent('Button').onClick:RemoveAllListeners()");
  }
}

// Two kinds of bad input are told apart: a wrong type or a destroyed object raises a Lua error,
// while a value of the right type that cannot be used is logged and the script goes on.
TEST_F(UiLuaTest, BadArgumentsGiveTheBindingsErrors) {
  screen();
  // The click event is stored separately from its button, so that it can still be called after the
  // button is destroyed.
  run(R"(
    texture = CS.Texture2D(4, 4)
    doomed = node("Doomed", canvasObject, 10, 10, 10, 10)
    doomedButton = doomed:AddComponent("Button")
    doomedClick = doomedButton.onClick
  )");
  // The order matters near the end: one entry destroys `doomed`, and the `doomedClick` entry after
  // it relies on that.
  const struct {
    const char* code;
    const char* error;
  } cases[] = {
      {"okRect.anchorMin = 5", "Vector2 expected"},
      {"backgroundImage.color = CS.Vector2(1, 2)", "Color expected"},
      {"button.onClick:AddListener(42)", "function expected"},
      {"button.onClick:AddListener()", "function expected"},
      {"label.fontSize = 'big'", "integer expected"},
      {"texture:GetPixel('left', 0)", "integer expected"},
      {"CS.LayerMask.NameToLayer({})", "string expected"},
      {"okRect:SetSizeWithCurrentAnchors(CS.RectTransform.Axis.Vertical)", "number expected"},
      {"CS.Object.DestroyImmediate(doomed); return doomedButton.interactable", "object was destroyed"},
      {"doomedClick:AddListener(function() end)", "control was destroyed"},
      {"CS.GameObject.Find('Title'):AddComponent('EventTrigger'):Callback(99)", "no event type 99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The call after << is evaluated only when the check fails, so in a passing run each script is
    // executed once.
    EXPECT_NE(failure(c.code).find(c.error), std::string::npos) << failure(c.code);
  }

  // Values the types refuse are logged, not raised; what cannot be made is nil.
  run(R"(
    okRect.sizeDelta = CS.Vector2(0/0, 10)
    assert(okRect.sizeDelta == CS.Vector2(100, 50))
    assert(CS.Texture2D(0, 4) == nil)
    assert(CS.Texture2D(100000, 100000) == nil)
    assert(CS.RenderTexture(100000, 100000) == nil)
    assert(not texture:Reinitialize(20000, 2) and texture.width == 4)
    assert(CS.Sprite.Create(texture, CS.Rect(2, 2, 4, 4)) == nil)
    assert(CS.Sprite.Create(texture, CS.Rect(0, 0, 0, 4)) == nil)
    assert(CS.Sprite.Create(texture, CS.Rect(0, 0, 4, 4), CS.Vector2(0/0, 0.5)) == nil)
    assert(CS.LayerMask.NameToLayer("NoSuchLayer") == -1)
  )");
  // In Lua 0/0 is not a number; the size was refused and the script's assert found the old 100x50
  // still in place.
  EXPECT_TRUE(log.containsError("sizeDelta"));
  EXPECT_TRUE(log.containsError("[Texture2D] bad size 0x4"));
  // One size rule serves creation and Reinitialize: 100000 and 20000 are both above 16384, and a
  // refused Reinitialize leaves the texture 4 wide.
  EXPECT_TRUE(log.containsError("[Texture2D] bad size 100000x100000 (1 to 16384 pixels a side)"));
  EXPECT_TRUE(log.containsError("[RenderTexture] bad size 100000x100000"));
  EXPECT_TRUE(log.containsError("[Texture2D.Reinitialize] texture : bad size 20000x2"));
  // Starting at 2 with a size of 4, the rectangle would end at 6 in a texture 4 pixels wide.
  EXPECT_TRUE(log.containsError("[Sprite.Create] rectangle (2, 2, 4, 4) is not inside the 4x4 texture"));
  EXPECT_TRUE(log.containsError("is not a finite point"));
  EXPECT_EQ(log.count("rectangle (0, 0, 4, 4)"), 0u) << "the rectangle is not to blame";
}

// Checks that what is assigned through the bindings reads back equal, down to the same texture,
// sprite and render target objects.
TEST_F(UiLuaTest, TexturesSpritesLayersCamerasAndRaycasts) {
  screen();
  // The 4x2 texture has 8 pixels, and a sprite made without a pivot gets its centre in pixels, (2,
  // 1). In Lua, | binds tighter than ==, unlike in C++, so the mask comparisons need no outer
  // parentheses. The background covers the whole screen but is no raycast target, which is why the
  // point at (390, 10) hits nothing.
  run(R"(
    local texture = CS.Texture2D(4, 2)
    assert(texture.width == 4 and texture.height == 2 and texture.isReadable)
    texture:SetPixel(1, 0, CS.Color.red)
    texture:Apply()
    assert(texture:GetPixel(1, 0) == CS.Color.red and texture:GetPixel(0, 0) == CS.Color(0, 0, 0, 0))
    assert(#texture:GetPixels() == 8)

    local sprite = CS.Sprite.Create(texture, CS.Rect(0, 0, 4, 2))
    assert(sprite.rect == CS.Rect(0, 0, 4, 2) and sprite.texture == texture)
    assert(sprite.pivot == CS.Vector2(2, 1))
    backgroundImage.sprite = sprite
    backgroundImage.type = CS.Image.Type.Sliced
    assert(backgroundImage.sprite == sprite and backgroundImage.overrideSprite == sprite)
    assert(backgroundImage.type == CS.Image.Type.Sliced)

    local raw = node("Photo", canvasObject, 350, 250, 40, 40):AddComponent("RawImage")
    raw.texture = texture
    raw.uvRect = CS.Rect(0, 0, 0.5, 1)
    assert(raw.texture == texture and raw.uvRect.width == 0.5)

    local camera = CS.GameObject("Camera"):AddComponent("Camera")
    local target = CS.RenderTexture(64, 32)
    camera.targetTexture = target
    assert(camera.targetTexture == target and target.width == 64)
    camera.cullingMask = CS.LayerMask.GetMask("UI", "Guide")
    assert(camera.cullingMask == (1 << 5) | (1 << 8))
    assert(CS.LayerMask.GetMask({"Default", "UI"}) == 1 | (1 << 5))
    assert(CS.LayerMask.NameToLayer("Guide") == 8 and CS.LayerMask.LayerToName(5) == "UI")
    okObject.layer = CS.LayerMask.NameToLayer("UI")
    assert(okObject.layer == 5)

    local system = CS.EventSystem.current
    local data = CS.PointerEventData(system)
    data.position = CS.Vector2(100, 100)
    local hits = system:RaycastAll(data)
    assert(#hits >= 1 and hits[1].gameObject == okObject and hits[1].isValid)
    data.position = CS.Vector2(390, 10)
    assert(#system:RaycastAll(data) == 0, "the background takes no hits")
  )");
  // The mouse is placed over the OK button and a frame is run before the script asks what the
  // pointer is over.
  engine::Input::injectMousePosition({100, 100, 0});
  world.step();
  run(R"(
    local system = CS.EventSystem.current
    assert(system:IsPointerOverGameObject())
    system:SetSelectedGameObject(okObject)
    assert(system.currentSelectedGameObject == okObject)
  )");
}

}  // namespace
