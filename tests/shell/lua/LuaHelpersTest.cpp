/*
 * Checks the exporter component that gives Lua named references to objects, the debugger option
 * list that Lua fills, and the IsNull test on engine objects. Most checks run as asserts inside
 * Lua chunks, so a wrong value fails the chunk and with it the test. The C++ side sets up the
 * scene, loads a prefab or reads the same data again to show that both languages see one state.
 * The option list and its fill function are static and outlive a test, so the fixture clears them
 * at the end.
 */
#include <gtest/gtest.h>

#include "platform/assets/AssetBundle.h"
#include "platform/assets/AssetTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/testing/World.h"
#include "platform/engine_lua/EngineClasses.h"
#include "platform/luavm/Env.h"
#include "platform/ui/UiComponents.h"
#include "shell/lua/ObjectsExporter.h"
#include "shell/lua/SRGameOptions.h"
#include "shell/lua/lua_bridges.h"
#include "support/LogCapture.h"
#include "support/LuaChunk.h"

using shell::ObjectsExporter;
using shell::SRGameOptions;

namespace {

class LuaHelpersTest : public ::testing::Test {
 protected:
  // The UI components are registered as well, because the prefab document below names
  // RectTransform and Text as component types.
  LuaHelpersTest() {
    enginelua::describeEngineClasses();
    ui::registerUiComponents();
    shell::registerLuaBridgeClasses();
    env = luavm::Env::create();
  }
  // The options hold Lua functions. This body runs before the members are destroyed, so they are
  // let go while the environment still exists.
  ~LuaHelpersTest() override { SRGameOptions::Clear(); }

  void lua(const std::string& code) { ASSERT_TRUE(testsupport::runsLua(*env, code)); }
  std::string luaError(const std::string& code) { return testsupport::luaErrorOf(*env, code); }

  testsupport::LogCapture log;
  engine::testing::World world;
  std::unique_ptr<luavm::Env> env;
};

TEST_F(LuaHelpersTest, ExporterPublishesNamesKeepsScratchValuesAndLaterDuplicatesWin) {
  auto* root = engine::GameObject::Create("Row");
  auto* a = engine::GameObject::Create("A");
  auto* b = engine::GameObject::Create("B");
  auto* e = root->AddComponent<ObjectsExporter>();
  // Names and objects pair up by position: first=A, second=B, first=B. Get('first') stops at the
  // first match and gives A, while the export writes the pairs in order, so the later B overwrites
  // A in the table.
  e->names = {"first", "second", "first"};
  e->setMonos({engine::refOf<engine::Object>(a), engine::refOf<engine::Object>(b), engine::refOf<engine::Object>(b)});
  auto* bare = engine::GameObject::Create("Bare")->AddComponent<ObjectsExporter>();
  ASSERT_TRUE(env->setGlobal("e", e).ok());
  ASSERT_TRUE(env->setGlobal("bare", bare).ok());
  // The export fills the table it is given and returns that same table, leaving other keys alone;
  // with no entries the table stays as it was. Setting isDestroyed does not empty the lists, and
  // lists assigned from Lua take effect in the next Get.
  lua(R"(
    assert(e:Get('first').name == 'A' and e:Get('none') == nil and e:HasKey('second') and not e:HasKey('x'))
    assert(e.Length == 3 and bare.Length == 0)
    local t = {keep = 1}
    assert(rawequal(e:ExportToLuaTable(t), t) and t.first.name == 'B' and t.second.name == 'B' and t.keep == 1)
    local u = {keep = 2}
    assert(rawequal(bare:ExportToLuaTable(u), u) and next(u) == 'keep' and next(u, 'keep') == nil)
    assert(e:GetCache('k') == nil)
    e:SaveCache('k', {1}) e:SaveCache('k', 'second')
    assert(e:GetCache('k') == 'second')
    e.isDestroyed = true
    assert(e.isDestroyed and #e.names == 3 and e.monos[2].name == 'B')
    e.names = {'only'} e.monos = {bare.gameObject}
    assert(e:Get('only').name == 'Bare')
  )");
}

TEST_F(LuaHelpersTest, ADocumentPublishesPathsComponentsAndAssetsThatFollowACopy) {
  testsupport::TempDir dir;
  // The four entries show the forms a reference can take: a path gives the game object, a path
  // with a component gives that component, an empty path gives the root itself, and a number is
  // refused.
  auto file = assettest::writeBundle(dir, "rows", {{"assets/bundledres/ui/row.prefab", R"(
    {"type": "GameObject", "name": "Row",
     "components": [{"type": "ObjectsExporter", "fields": {
        "names": ["title", "label", "self", "broken"],
        "monos": ["Title", {"path": "Title", "component": "Text"}, "", 5]}}],
     "children": [{"type": "GameObject", "name": "Title", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]})"}});
  auto bundle = engine::AssetBundle::LoadFromFile(file.path, file.offset);
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<engine::GameObject>("ui/row.prefab");
  ASSERT_TRUE(prefab);
  // The index in the message counts from 0, so monos[3] is the fourth entry. The bad entry is
  // logged, but the prefab still loads.
  EXPECT_TRUE(log.containsError("ObjectsExporter.monos[3] must be a path"));
  auto* copy = engine::GameObject::Instantiate(*prefab);
  auto* e = copy->GetComponent<ObjectsExporter>();
  ASSERT_TRUE(e);
  engine::Object* title = e->Get("title");
  ASSERT_TRUE(title);
  EXPECT_EQ(title, copy->transform()->Find("Title")->gameObject());  // in the copy, not the template
  EXPECT_EQ(e->Get("label"), copy->transform()->Find("Title")->gameObject()->GetComponent("Text"));
  EXPECT_EQ(e->Get("self"), copy);
  EXPECT_EQ(e->Get("broken"), nullptr);
  // The refused entry keeps its place with a null object, so the names after and before it stay
  // paired with the right objects.
  EXPECT_EQ(e->Length(), 4);
}

TEST_F(LuaHelpersTest, OptionsAreRebuiltOnEveryReadAndConvertedByKind) {
  // The list is read twice, so the fill function runs twice, yet there are 5 options and not 10.
  // The texts convert by kind: '1.5' becomes 1.5, a nil Int becomes the integer 0, 'TRUE' becomes
  // true, and a Function option has no value, whatever its text.
  lua(R"(
    local K = CS.SRGameOptions.SRGameOptionsEnum
    reads, changes = 0, {}
    local function changed(name, value) changes[#changes + 1] = name .. '=' .. tostring(value) end
    CS.SRGameOptions.initAddFunctions(function()
      reads = reads + 1
      CS.SRGameOptions.AddDebuggerOption(K.Float, 'Game', 'speed', '1.5', changed, 0, 4, 0.5)
      CS.SRGameOptions.AddDebuggerOption(K.Int, 'Game', 'level', nil, changed, 1, 99, 1)
      CS.SRGameOptions.AddDebuggerOption(K.Bool, 'Debug', 'god', 'TRUE', changed, 0, 0, 0)
      CS.SRGameOptions.AddDebuggerOption(K.String, 'Debug', 'server', 'local', changed, 0, 0, 0)
      CS.SRGameOptions.AddDebuggerOption(K.Function, 'Debug', 'reset', 'ignored', changed, 0, 0, 0)
    end)
    local list = CS.SRGameOptions.GetSRGameOptionList()
    assert(#CS.SRGameOptions.GetSRGameOptionList() == 5 and reads == 2, 'the second read rebuilds, not doubles')
    assert(list[1].value == 1.5 and list[1].maxValue == 4 and list[1].category == 'Game')
    assert(list[2].value == 0 and math.type(list[2].value) == 'integer')
    assert(list[3].value == true and list[4].value == 'local' and list[5].value == nil)
    assert(list[5].typeEnum == K.Function)
  )");
  auto options = SRGameOptions::GetSRGameOptionList();
  ASSERT_EQ(options.size(), 5u);
  // The C++ list counts from 0, so index 1 is 'level' and index 4 is 'reset'. An empty variant
  // reaches the Lua callback as nil.
  options[1]->change(int32_t{7});
  options[4]->change(std::monostate{});
  lua("assert(table.concat(changes, ' ') == 'level=7 reset=nil', table.concat(changes, ' '))");

  // This drops the entries but keeps the fill function, so the next read builds all five again.
  // Clear() below forgets the function too, and the list stays empty.
  SRGameOptions::ClearSRGameOptionList();
  lua("assert(#CS.SRGameOptions.GetSRGameOptionList() == 5)");
  SRGameOptions::Clear();
  EXPECT_TRUE(SRGameOptions::GetSRGameOptionList().empty());
}

TEST_F(LuaHelpersTest, AnOptionTextThatDoesNotConvertIsALuaErrorAndAddsNothing) {
  // Each text fails in its own way: trailing letters, a number above the 32-bit limit of
  // 2147483647, a word, an empty text, and a word that is no boolean. The texts carry their own
  // Lua quotes because they are pasted into the chunk as they are.
  struct Case {
    const char* kind;
    const char* text;
  } cases[] = {{"Int", "'12x'"}, {"Int", "'3000000000'"}, {"Float", "'fast'"}, {"Double", "''"}, {"Bool", "'yes'"}};
  for (const auto& c : cases) {
    const std::string error = luaError(std::string("CS.SRGameOptions.AddDebuggerOption(CS.SRGameOptions.SRGameOptionsEnum.") +
                                       c.kind + ", 'c', 'n', " + c.text + ", nil, 0, 1, 1)");
    EXPECT_NE(error.find("is not"), std::string::npos) << c.kind << " " << c.text << ": " << error;
  }
  EXPECT_TRUE(SRGameOptions::GetSRGameOptionList().empty());
  lua("assert(#CS.SRGameOptions.GetSRGameOptionList() == 0, 'no fill function: an empty list')");
}

// The method form works on a live or destroyed object, but nil has no methods, so the global
// IsNull(nil) covers that case.
TEST_F(LuaHelpersTest, EveryEngineObjectAnswersIsNullAsAMethod) {
  auto* go = engine::GameObject::Create("doomed");
  ASSERT_TRUE(env->setGlobal("go", go).ok());
  lua("t = go.transform assert(not go:IsNull() and not t:IsNull() and IsNull(nil))");
  // Lua keeps both handles across the destruction. The transform goes with its object, so it must
  // report null too although it was not destroyed by name.
  engine::Object::DestroyImmediate(go);
  lua("assert(go:IsNull() and t:IsNull() and IsNull(go))");
}

}  // namespace
