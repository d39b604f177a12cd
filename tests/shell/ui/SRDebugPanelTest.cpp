/*
 * Drives a debug options page with synthetic keys and clicks and checks what it reports back to
 * Lua. The fixture registers five options from Lua, installs the panel, and turns each option's
 * callback into a `name=value` entry in the Lua table `changes`. A test opens the page, clicks at
 * coordinates worked out from the row layout, then compares the joined entries with the expected
 * text. The helpers inject input and step the world in turn, so each press and each release gets a
 * frame of its own.
 */
#include "shell/ui/SRDebugPanel.h"

#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/engine/testing/World.h"
#include "platform/engine_lua/EngineClasses.h"
#include "platform/luavm/Env.h"
#include "platform/ui/GUI.h"
#include "shell/lua/lua_bridges.h"
#include "support/LogCapture.h"
#include "support/LuaChunk.h"

using shell::SRDebugPanel;

namespace {

// Lua fills the page with one option of each kind; `changes` records the calls the panel makes.
class SRDebugPanelTest : public ::testing::Test {
 protected:
  SRDebugPanelTest() {
    engine::Screen::setResolution(400, 300);
    ui::GUI::reset();
    enginelua::describeEngineClasses();
    shell::registerLuaBridgeClasses();
    env = luavm::Env::create();
    // The fill function is registered before the panel is installed, and the first test counts one
    // fill by the end of this constructor. `onChange` is a hook a test may set to run more Lua
    // from inside an option's callback.
    lua(R"(
      local K = CS.SRGameOptions.SRGameOptionsEnum
      fills, changes = 0, {}
      local function changed(name, value)
        changes[#changes + 1] = name .. '=' .. tostring(value)
        if onChange then onChange(name, value) end
      end
      CS.SRGameOptions.initAddFunctions(function()
        fills = fills + 1
        CS.SRGameOptions.AddDebuggerOption(K.Int, 'Game', 'level', '9', changed, 1, 10, 1)
        CS.SRGameOptions.AddDebuggerOption(K.Float, 'Game', 'speed', '0.5', changed, 0, 2, 0.25)
        CS.SRGameOptions.AddDebuggerOption(K.Bool, 'Debug', 'god', 'false', changed, 0, 0, 0)
        CS.SRGameOptions.AddDebuggerOption(K.String, 'Debug', 'server', 'a', changed, 0, 0, 0)
        CS.SRGameOptions.AddDebuggerOption(K.Function, 'Debug', 'reset', nil, changed, 0, 0, 0)
      end)
    )");
    panel = SRDebugPanel::Install();
    world.step();
  }
  // This body runs before the members are destroyed, so the GUI is reset while the world and the
  // Lua environment still exist.
  ~SRDebugPanelTest() override { ui::GUI::reset(); }

  void lua(const std::string& code) { ASSERT_TRUE(testsupport::runsLua(*env, code)); }
  std::string changes() {
    // Reading empties the table, so each comparison covers just the calls since the last one.
    lua("joined = table.concat(changes, ' ') changes = {}");
    return env->getGlobal<std::string>("joined").value_or("?");
  }
  int fills() { return env->getGlobal<int>("fills").value_or(-1); }
  void key(engine::KeyCode k) {
    engine::Input::injectKeyDown(k);
    world.step();
    engine::Input::injectKeyUp(k);
    world.step();
  }
  // A click at a point of the GUI (from the top-left).
  void click(float x, float y) {
    // The injected position counts up from the bottom of the 300-high screen: y = 47 from the top
    // goes in as 253.
    engine::Input::injectMousePosition({x, 300 - y, 0});
    engine::Input::injectMouseButtonDown(0);
    world.step();
    engine::Input::injectMouseButtonUp(0);
    world.step();
  }
  // The centre of row `row` (0 is the first category heading) at a share of the editor's width.
  static float rowY(int row) { return 10 + 24 + 28 * static_cast<float>(row) + 13; }
  // The editor takes the right 55% of a 368-wide row: a share of 0.5 gives 10 + 6 + 368 * 0.725 =
  // 282.8.
  static float editorX(float share) { return 10 + 6 + 368 * (0.45f + 0.55f * share); }

  testsupport::LogCapture log;
  engine::testing::World world;
  std::unique_ptr<luavm::Env> env;
  SRDebugPanel* panel = nullptr;
};

TEST_F(SRDebugPanelTest, TheKeyTogglesThePageWhichReadsTheOptionsEachTime) {
  EXPECT_EQ(fills(), 1);  // when the page is made
  EXPECT_FALSE(panel->shown());
  key(SRDebugPanel::kToggleKey);
  EXPECT_TRUE(panel->shown());
  EXPECT_EQ(fills(), 2);
  ASSERT_EQ(panel->options().size(), 5u);
  key(SRDebugPanel::kToggleKey);
  EXPECT_FALSE(panel->shown());
  // Closing fills the options again too, so one open and close adds two fills.
  EXPECT_EQ(fills(), 3);
  EXPECT_EQ(SRDebugPanel::Install(), panel);
}

TEST_F(SRDebugPanelTest, EditorsStepWithinBoundsSwitchRunAndTakeText) {
  panel->setShown(true);
  world.step();
  // Rows: Game, level, speed, Debug, god, server, reset.
  click(editorX(0.97f), rowY(1));  // level + : 10
  click(editorX(0.97f), rowY(1));  // at the bound already
  click(editorX(0.02f), rowY(2));  // speed - : 0.25
  click(editorX(0.5f), rowY(4));   // god on
  click(editorX(0.5f), rowY(6));   // reset
  // The second click on level still reports 10: the bound stops the value, not the callback.
  EXPECT_EQ(changes(), "level=10 level=10 speed=0.25 god=true reset=nil");

  click(editorX(0.5f), rowY(5));  // the server field takes the keyboard
  key(engine::KeyCode::Backspace);
  key(engine::KeyCode::B);
  key(engine::KeyCode::Alpha2);
  key(engine::KeyCode::Return);
  // The whole edit is one report, not one per key.
  EXPECT_EQ(changes(), "server=b2");
  // options() has no headings, so server is index 3 here but row 5 on the page.
  EXPECT_EQ(SRDebugPanel::valueText(*panel->options()[3]), "b2");
}

TEST_F(SRDebugPanelTest, AnOptionThatRebuildsTheListOrDestroysThePanelIsSafe) {
  panel->setShown(true);
  world.step();
  lua("onChange = function() CS.SRGameOptions.GetSRGameOptionList() CS.SRGameOptions.ClearSRGameOptionList() end");
  click(editorX(0.5f), rowY(6));
  EXPECT_EQ(changes(), "reset=nil");
  lua("onChange = function() CS.Object.DestroyImmediate(CS.GameObject.Find('SRDebugger')) end");
  // The callback of the previous click cleared the option list, yet the open page must still
  // answer for god.
  click(editorX(0.5f), rowY(4));
  EXPECT_EQ(changes(), "god=true");
  world.step(2);
  lua("assert(#CS.SRGameOptions.GetSRGameOptionList() == 0, 'the panel cleared the options as it went')");
}

}  // namespace
