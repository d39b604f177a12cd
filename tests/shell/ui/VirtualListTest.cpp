/*
 * Tests a scrolling list that keeps objects just for the items in or near its view and takes them
 * from a pool per template. The fixture builds a list with two templates and binds a Lua table
 * whose callbacks supply each item's kind, tag and size and write a line into `calls`. Tests fill,
 * scroll, edit or drag the list, then compare that record, the items' spans and the active index
 * range. Positions along a vertical list run negative downwards, while scroll positions grow
 * positive; a horizontal list is the other way round. Several tests let a callback refill or
 * destroy the list while it is working.
 */
#include "shell/ui/VirtualList.h"

#include <gtest/gtest.h>

#include "platform/assets/AssetBundle.h"
#include "platform/assets/AssetTestSupport.h"
#include "platform/engine/Transform.h"
#include "platform/engine_lua/EngineClasses.h"
#include "platform/luavm/Env.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui_lua/UiClasses.h"
#include "shell/lua/ObjectsExporter.h"
#include "shell/ui/UILocalize.h"
#include "shell/ui/lua_ui.h"
#include "support/ImageCompare.h"
#include "support/LogCapture.h"
#include "support/LuaChunk.h"

using shell::VirtualList;
using Layout = VirtualList::VirtualListLayoutType;

namespace {

// A list of 200x300 (vertical) or 300x200 (horizontal) at the canvas centre, with templates RowA (length
// 100) and RowB (length 50); Lua's `d` table records the calls the list makes in `calls`.
class VirtualListTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    enginelua::describeEngineClasses();
    uilua::registerUiClasses();
    shell::registerUiClasses();
    env = luavm::Env::create();
    // Item indices start at 0 and Lua tables at 1, hence `item.index + 1`: item 0 reads kinds[1].
    // With empty tables each item is a RowA of size 100 tagged t0, t1 and so on. OnItemLeave adds
    // '!' if the item still holds its object, so a plain "leave0" shows that the object was given
    // back before the call.
    lua(R"(
      calls, kinds, sizes, tags = {}, {}, {}, {}
      local function note(text) calls[#calls + 1] = text end
      d = {
        OnGetItemName = function(item) note('name' .. item.index) return kinds[item.index + 1] or 'RowA' end,
        OnGetItemTag = function(item) note('tag' .. item.index) return tags[item.index + 1] or ('t' .. item.index) end,
        OnGetItemSize = function(item) note('size' .. item.index) return sizes[item.index + 1] or 100 end,
        OnItemEnter = function(item) note('enter' .. item.index) if onEnter then onEnter(item) end end,
        OnItemLeave = function(item) note('leave' .. item.index .. (item.gameObject == nil and '' or '!')) end,
        OnValueChanged = function(v) note('value') end,
        OnBeginDrag = function(e) note('begin') if onBegin then onBegin() end end,
        OnDrag = function(e) note('drag') if onDrag then onDrag() end end,
        OnEndDrag = function(e) note('end') end,
      }
    )");
  }
  // Runs while `env` is still alive, which matters because one test hands UILocalize a Lua
  // function.
  void TearDown() override { shell::UILocalize::Clear(); }

  void lua(const std::string& code) { ASSERT_TRUE(testsupport::runsLua(*env, code)); }
  std::string luaError(const std::string& code) { return testsupport::luaErrorOf(*env, code); }
  // The calls since the last look, joined by spaces, without the value reports.
  std::string calls(bool withValues = false) {
    // Value reports are dropped by default because their number depends on how often the position
    // changes, not on which items come and go. The record is emptied either way, so a bare calls()
    // serves to discard what came before.
    lua(std::string("local out = {} for _, c in ipairs(calls) do if ") + (withValues ? "true" : "c ~= 'value'") +
        " then out[#out + 1] = c end end joined = table.concat(out, ' ') calls = {}");
    return env->getGlobal<std::string>("joined").value_or("?");
  }

  engine::GameObject* templ(engine::GameObject* parent, const char* name, glm::vec2 size) {
    auto* go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    ui::RectTransform::ensure(go)->setSizeDelta(size);
    go->AddComponent<ui::Graphic>();
    return go;
  }
  // Set up when `configure` is done, as a screen's component would be.
  VirtualList* makeList(Layout layout, const std::function<void(VirtualList&)>& configure = {},
                        bool bindLua = true) {
    const bool vertical = layout == Layout::Vertical;
    listObject = box("List", {200, 150}, vertical ? glm::vec2(200, 300) : glm::vec2(300, 200));
    // The object stays inactive while the component is added and its fields are set, and set-up
    // follows at SetActive(true). Without this the list would be set up before it had templates.
    listObject->SetActive(false);
    auto* list = listObject->AddComponent<VirtualList>();
    list->layoutType = layout;
    // RowB goes in last, which makes it the default kind when no Lua table is bound. Both are in
    // place before `configure` runs, so a test can alter modelList[0], which is RowA, or append
    // another template.
    for (auto [name, length] : {std::pair{"RowA", 100.0f}, std::pair{"RowB", 50.0f}}) {
      auto info = std::make_shared<VirtualList::PrefabInfo>();
      info->model = engine::refOf(templ(listObject, name, vertical ? glm::vec2(180, length) : glm::vec2(length, 180)));
      list->modelList.push_back(info);
    }
    if (configure) configure(*list);
    listObject->SetActive(true);
    if (bindLua) {
      // The global `list` is replaced with each bound list, so Lua code in a test means the latest
      // one.
      EXPECT_TRUE(env->setGlobal("list", list).ok());
      lua("list:SetDelegate(d)");
    }
    return list;
  }
  // Reads the layout of all items, shown or not: spans are known for items that have no object.
  std::vector<std::pair<float, float>> spans(const VirtualList& list) {
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i < list.count(); ++i) out.emplace_back(list.GetItemByIndex(i)->startPos, list.GetItemByIndex(i)->endPos);
    return out;
  }
  // For shown items: one outside the window has no object to ask for a position.
  glm::vec2 placed(const VirtualList& list, int i) {
    return ui::RectTransform::of(list.GetItemByIndex(i)->gameObject.get())->anchoredPosition();
  }

  testsupport::LogCapture logLines;
  std::unique_ptr<luavm::Env> env;
  engine::GameObject* listObject = nullptr;
};

TEST_F(VirtualListTest, SetUpBuildsThePoolTheContainerAndTheKindsFromTheTemplates) {
  auto* list = makeList(Layout::Vertical, {}, false);
  auto* container = list->container();
  ASSERT_TRUE(container);
  EXPECT_EQ(container->name(), "List Containner");
  // The parent of the pooled objects is inactive, which keeps waiting objects from being drawn.
  EXPECT_EQ(listObject->transform()->Find("Recycled Items")->gameObject()->activeSelf(), false);
  auto* scroll = listObject->GetComponent<ui::ScrollRect>();
  ASSERT_TRUE(scroll);
  EXPECT_TRUE(scroll->vertical());
  EXPECT_FALSE(scroll->horizontal());
  EXPECT_EQ(scroll->content(), ui::RectTransform::of(container));
  EXPECT_TRUE(listObject->GetComponent<ui::RectMask2D>());
  // With the pivot at the top edge, the content grows downwards as items are added.
  EXPECT_EQ(ui::RectTransform::of(container)->pivot(), glm::vec2(0.5f, 1));
  EXPECT_EQ(list->pooledCount("RowA"), 1u);  // the templates wait in their pools
  EXPECT_EQ(list->pooledCount("RowB"), 1u);
}

TEST_F(VirtualListTest, PaddingAndSpacingLayTheItemsOutAlongEitherAxis) {
  auto configure = [](VirtualList& l) {
    l.padingHead = 10;
    l.padingTail = 20;
    l.spacing = 5;
  };
  using Spans = std::vector<std::pair<float, float>>;
  for (auto [layout, expected] : {std::pair{Layout::Vertical, Spans{{-10, -110}, {-115, -215}, {-220, -320}}},
                                  std::pair{Layout::Horizontal, Spans{{10, 110}, {115, 215}, {220, 320}}}}) {
    lua("kinds = {'RowB', 'RowB', 'RowB'}");  // Lua's sizes (100) win over the kind's 50
    auto* list = makeList(layout, configure);
    list->Fill(3, false);
    EXPECT_EQ(spans(*list), expected);
    // Head 10, three items of 100, two gaps of 5 and tail 20 make 340. The gap is put between
    // items, not after the last one.
    EXPECT_FLOAT_EQ(list->totalSize(), 340);
    const glm::vec2 size = ui::RectTransform::of(list->container())->sizeDelta();
    EXPECT_FLOAT_EQ(layout == Layout::Vertical ? size.y : size.x, 340);
    // Items sit centred on their slots.
    EXPECT_EQ(placed(*list, 1), layout == Layout::Vertical ? glm::vec2(0, -165) : glm::vec2(165, 0));
    engine::Object::DestroyImmediate(listObject);
    calls();
  }
}

TEST_F(VirtualListTest, WithoutALuaTableEveryItemIsOfTheDefaultKindAndItsMeasuredSize) {
  auto* list = makeList(Layout::Vertical, {}, false);
  list->Fill(4, false);
  EXPECT_EQ(list->GetItemByIndex(3)->prefabName, "RowB");  // the last template is the default
  EXPECT_EQ(list->GetItemByIndex(3)->tag, "");
  // Three RowB of 50 come before item 3, so it runs from 150 to 200 down. All four fit in the
  // 300-high view, which is why activeEnd is 3 below.
  EXPECT_EQ(spans(*list)[3], std::make_pair(-150.0f, -200.0f));
  EXPECT_EQ(calls(), "");
  EXPECT_EQ(list->activeEnd(), 3);
  EXPECT_TRUE(list->GetItemByIndex(0)->gameObject);
}

TEST_F(VirtualListTest, AGridLaysRowsOfCellsAndShowsWholeRows) {
  auto* list = makeList(Layout::Vertical, [](VirtualList& l) {
    l.cellCount = 3;
    l.cellSpacing = 10;
    l.spacing = 5;
  });
  // Items 5 and 6 differ in size from the rest, to show which cell of a row decides where the next
  // row starts.
  lua("sizes = {100, 100, 100, 100, 100, 80, 60}");
  list->Fill(7, false);
  // Row two starts at 105, after 100 and a gap of 5. Its last cell ends at 185, so row three
  // starts at 190 although the cells beside it reach 205.
  EXPECT_EQ(spans(*list), (std::vector<std::pair<float, float>>{{0, -100}, {0, -100}, {0, -100}, {-105, -205},
                                                                 {-105, -205}, {-105, -185}, {-190, -250}}));
  // The second row advanced by its last item's size (80), and the third, of one item, still advances.
  EXPECT_FLOAT_EQ(list->totalSize(), 250);
  EXPECT_EQ(list->activeStart(), 0);
  EXPECT_EQ(list->activeEnd(), 6);
  // Cells run left to right, centred: width 180 + 10 between.
  EXPECT_FLOAT_EQ(placed(*list, 0).x, -190);
  EXPECT_FLOAT_EQ(placed(*list, 1).x, 0);
  EXPECT_FLOAT_EQ(placed(*list, 2).x, 190);
  EXPECT_FLOAT_EQ(placed(*list, 6).x, -190);

  // The content is 250 long, shorter than the view, so a clamped position would be 0. MoveToPos
  // takes 150 as given, unlike MoveToItem, which is held to the content.
  list->MoveToPos(150);  // the view (300 high) from 150 to 450 down: rows 2 and 3, never a part of one
  EXPECT_EQ(list->activeStart(), 3);
  EXPECT_EQ(list->activeEnd(), 6);
  EXPECT_FALSE(list->GetItemByIndex(2)->gameObject);
}

TEST_F(VirtualListTest, AnItemEndingExactlyAtTheViewsEdgeIsHiddenVerticallyAndShownHorizontally) {
  auto* vertical = makeList(Layout::Vertical);
  vertical->Fill(10, false);
  // Item 3 starts exactly where the view ends and still counts as active.
  EXPECT_EQ(vertical->activeEnd(), 3);  // the view's bottom (-300) is item 2's end: item 3 reaches past it
  vertical->MoveToPos(100);
  // Item 0 ends at 100, just where the view now starts, and is left out.
  EXPECT_EQ(vertical->activeStart(), 1);
  engine::Object::DestroyImmediate(listObject);

  auto* horizontal = makeList(Layout::Horizontal);
  horizontal->Fill(10, false);
  // Here the item starting at the far edge is left out: item 3 begins at 300.
  EXPECT_EQ(horizontal->activeEnd(), 2);
  // A horizontal list scrolls forward with negative positions, so -100 shows 100 to 400. Item 0
  // ends at exactly 100 and stays active, where the vertical list dropped it.
  horizontal->MoveToPos(-100);
  EXPECT_EQ(horizontal->activeStart(), 0);
  EXPECT_EQ(horizontal->activeEnd(), 3);
}

TEST_F(VirtualListTest, FillAsksNameTagAndSizeInOrderThenEntersTheVisibleItems) {
  auto* list = makeList(Layout::Vertical);
  list->Fill(5, false);
  // All items are asked for their data before the first one enters, because the layout must be
  // known to tell which are visible. Item 3 starts at the view's end and so enters as well.
  EXPECT_EQ(calls(), "name0 tag0 size0 name1 tag1 size1 name2 tag2 size2 name3 tag3 size3 name4 tag4 size4 "
                     "enter0 enter1 enter2 enter3");
  // The view now covers 150 to 450. Item 0 ended at 100 and leaves; item 4 starts at 400 and
  // enters. Leaving comes first, so that its object can be reused.
  list->MoveToPos(150);
  EXPECT_EQ(calls(), "leave0 enter4");  // leaving items have given their object back already
  list->Fill(3, false);  // shown items get no leave: they go back quietly
  EXPECT_EQ(calls(), "name0 tag0 size0 name1 tag1 size1 name2 tag2 size2 enter0 enter1 enter2");
  EXPECT_FLOAT_EQ(list->GetPos(), 0);
  EXPECT_EQ(list->GetItemByTag("t2")->index, 2);
  EXPECT_EQ(list->GetItemByTag("none"), nullptr);
}

TEST_F(VirtualListTest, FillKeepingThePositionClampsItToTheContentsEnd) {
  auto* list = makeList(Layout::Vertical);
  list->Fill(10, false);
  list->MoveToPos(600);
  list->Fill(10, true);
  EXPECT_FLOAT_EQ(list->GetPos(), 600);
  // The old position 600 is past the new limit of 500 - 300 = 200. With two items the content is
  // shorter than the view, and the limit becomes 0 rather than negative.
  list->Fill(5, true);  // 500 long, a view of 300: at most 200
  EXPECT_FLOAT_EQ(list->GetPos(), 200);
  list->Fill(2, true);
  EXPECT_FLOAT_EQ(list->GetPos(), 0);
  list->Fill(10, false);
  EXPECT_FLOAT_EQ(list->GetPos(), 0);

  // Item 8 starts at 800, but 1000 of content less the view of 300 leaves 700 as the furthest
  // position.
  list->MoveToItem(8);  // clamped so the view stays on the content
  EXPECT_FLOAT_EQ(list->GetPos(), 700);
  list->MoveToItem(-3);
  EXPECT_FLOAT_EQ(list->GetPos(), 0);
}

TEST_F(VirtualListTest, EditsCallLuaOnlyForWhatChangesInTheWindow) {
  auto* list = makeList(Layout::Vertical);
  list->Fill(6, false);
  calls();
  // Items keep the name, tag and size they were given by Fill, so the old item 4 moves to index 3
  // with its tag t4 and Lua is asked nothing again. The removed item gets no leave call.
  list->Remove(3);  // the last visible item: the next one comes in, the others only move
  EXPECT_EQ(calls(), "enter3");
  EXPECT_EQ(list->GetItemByIndex(3)->tag, "t4");
  EXPECT_EQ(list->count(), 5);

  // The new item alone is asked for its data. The old items 1 to 3 become 2 to 4 and keep their
  // objects, so they do not enter again.
  list->Insert(1);
  EXPECT_EQ(calls(), "name1 tag1 size1 enter1");
  EXPECT_TRUE(list->GetItemByIndex(4)->gameObject);  // pushed past the window, it keeps its object
  // Item 4 spans 400 to 500, so its centre is at -450: it was moved although it lies outside the
  // active range.
  EXPECT_FLOAT_EQ(placed(*list, 4).y, -450);

  list->UpdateItemContent(5, true);  // outside the window: only the kind is asked again
  EXPECT_EQ(calls(), "name5");
  lua("kinds[1] = 'RowB'");
  // The kind has changed from RowA to RowB, so the item must swap objects: it leaves, is asked its
  // name, then enters on a RowB.
  list->UpdateItemContent(0, true);
  EXPECT_EQ(calls(), "leave0 name0 enter0");
  EXPECT_EQ(list->GetItemByIndex(0)->gameObject->name(), "RowB");
  // With false the kind is not asked again and the item keeps its object; it just enters once more
  // to refresh its content.
  list->UpdateItemContent(1, false);
  EXPECT_EQ(calls(), "enter1");
  list->UpdateActiveItem();
  EXPECT_EQ(calls(), "enter0 enter1 enter2 enter3");  // the active range, not the item pushed past it

  // Indices outside the list are ignored by the edits: no call to Lua and no change in the count.
  // GetItemByIndex raises an error in Lua instead.
  for (int bad : {-1, 99}) {
    list->Remove(bad);
    list->Insert(bad);
    list->UpdateItemContent(bad, true);
  }
  EXPECT_EQ(calls(), "");
  EXPECT_EQ(list->count(), 6);
  EXPECT_NE(luaError("list:GetItemByIndex(6)").find("outside the list"), std::string::npos);
}

TEST_F(VirtualListTest, ScrollingReusesPooledObjectsPerKindLastInFirstOut) {
  // Kinds alternate: items with an even index are RowA and odd ones RowB, each 50 long. Items 0
  // and 8 are thus of one kind, and the object of one can serve the other.
  lua("for i = 1, 100 do kinds[i] = (i % 2 == 0) and 'RowB' or 'RowA' sizes[i] = 50 end");
  auto* list = makeList(Layout::Vertical);
  list->Fill(100, false);
  // Taken after the first window is filled, so it is the baseline for what scrolling adds.
  const size_t live = engine::Object::liveCount();
  engine::GameObject* first = list->GetItemByIndex(0)->gameObject.get();
  list->MoveToPos(100);  // items 0 and 1 leave, then 8 and 9 enter on their objects
  EXPECT_EQ(list->GetItemByIndex(8)->gameObject.get(), first);
  EXPECT_EQ(list->pooledCount("RowA"), 0u);
  // Steps of 37 do not divide the item length of 50, so the view's edges fall at many different
  // offsets within items. The last position, 3996, is still well inside the 5000 of content.
  for (float pos = 0; pos < 4000; pos += 37) list->MoveToPos(pos);
  EXPECT_LE(engine::Object::liveCount(), live + 8);  // a few more for a window that straddles rows
  // After the scrolling, an object must be held by exactly the items of the active range: one
  // missing or left behind fails here.
  for (int i = 0; i < list->count(); ++i) {
    auto item = list->GetItemByIndex(i);
    const bool inside = i >= list->activeStart() && i <= list->activeEnd();
    EXPECT_EQ(static_cast<bool>(item->gameObject), inside) << i;
    if (item->gameObject) {
      // Tests for a prefix, so an object passes if its name has something added after its
      // template's name.
      EXPECT_EQ(item->gameObject->name().rfind(item->prefabName, 0), 0u);
    }
  }
}

TEST_F(VirtualListTest, TheEmptyTipShowsTheLocalisedTextWhenThereAreNoItems) {
  // The 'L:' in front makes it visible whether a text went through the localiser.
  lua("CS.UILocalize.textLocalizeFunc = function(k) return 'L:' .. k end");
  auto* tip = box("Tip", {0, 0}, {100, 30});
  auto* label = engine::GameObject::Create("Label");
  label->transform()->SetParent(tip->transform(), false);
  label->AddComponent<ui::Text>();
  auto* list = makeList(Layout::Vertical, [&](VirtualList& l) {
    l.emptyStrKey = "no_items";
    l.emptyTipTextPrefeb = engine::refOf(tip);
  });
  list->Fill(0, false);
  ASSERT_TRUE(list->emptyTip());
  EXPECT_TRUE(list->emptyTip()->activeSelf());
  auto* shown = list->emptyTip()->transform()->Find("Label")->gameObject()->GetComponent<ui::Text>();
  // The key went through the Lua function above. The text given to SetEmptyTipStr below is shown
  // as it is, without 'L:'.
  EXPECT_EQ(shown->text(), "L:no_items");
  list->SetEmptyTipStr("other", "Label");
  EXPECT_EQ(shown->text(), "other");
  list->Fill(5, false);
  EXPECT_FALSE(list->emptyTip()->activeSelf());
}

TEST_F(VirtualListTest, BadKindsAndDuplicateTemplatesAreErrors) {
  auto* list = makeList(Layout::Vertical);
  lua("kinds = {'RowA', 'Missing'}");
  // The failure reaches Lua as an error that names the kind, and the Fill below shows that it
  // leaves nothing behind that blocks later use.
  EXPECT_NE(luaError("list:Fill(2)").find("no template of the kind \"Missing\""), std::string::npos);
  lua("kinds = {}");
  list->Fill(2, false);  // the list is usable again
  EXPECT_EQ(list->activeEnd(), 1);
  engine::Object::DestroyImmediate(listObject);

  // `configure` runs when RowA and RowB are already in the list and before set-up, so this second
  // RowA is there when the templates are read.
  makeList(Layout::Vertical, [&](VirtualList& l) {
    auto again = std::make_shared<VirtualList::PrefabInfo>();
    again->model = engine::refOf(templ(listObject, "RowA", {180, 10}));
    l.modelList.push_back(again);
  });
  EXPECT_TRUE(logLines.containsError("two templates are named \"RowA\""));
  // No Lua table is bound, so the kind and size come from the default template instead of from
  // millions of Lua calls.
  auto* huge = makeList(Layout::Vertical, {}, false);
  huge->Fill(2147483647, false);  // cut to what a list holds, not a crash
  EXPECT_EQ(huge->count(), VirtualList::kMaxItems);
  EXPECT_TRUE(logLines.containsError("are more than the 2000000 a list holds"));
}

TEST_F(VirtualListTest, LuaMayRefillOrDestroyTheListFromInsideItsOwnCallbacks) {
  auto* list = makeList(Layout::Vertical);
  // The hook clears itself before it calls Fill, or the inner fill would enter item 1 and start
  // another. The outer Fill(20) must notice on return that the list now has 2 items and not carry
  // on with its own.
  lua("onEnter = function(item) if item.index == 1 then onEnter = nil list:Fill(2) end end");
  list->Fill(20, false);
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(list->activeEnd(), 1);
  EXPECT_TRUE(list->GetItemByIndex(1)->gameObject);
  calls();

  lua("onEnter = function(item) CS.Object.DestroyImmediate(list.gameObject) end");
  list->Fill(10, false);
  // All ten items were asked for their data, but the enters stop at 0, where Lua destroyed the
  // list. `list` is a dangling pointer from here on, so the test looks at the record alone.
  EXPECT_EQ(calls(), "name0 tag0 size0 name1 tag1 size1 name2 tag2 size2 name3 tag3 size3 name4 tag4 size4 "
                     "name5 tag5 size5 name6 tag6 size6 name7 tag7 size7 name8 tag8 size8 name9 tag9 size9 enter0");
  world.step(2);
}

TEST_F(VirtualListTest, ADragScrollsTheListAndMayRefillOrDestroyItMidway) {
  auto* list = makeList(Layout::Vertical);
  list->Fill(50, false);
  calls();
  touchDown({200, 150});
  // The finger moves up by 250 in all, which pulls the content up and the position past 150. With
  // items of 100, item 0 has then left the view.
  for (float y = 160; y <= 400; y += 20) touchMove({200, y});
  EXPECT_TRUE(list->IsInDragging());
  EXPECT_GT(list->GetPos(), 150);
  EXPECT_GT(list->activeStart(), 0);
  const std::string seen = calls(true);
  // The value reports are kept in this record, so starting with "begin" shows that the drag is
  // announced ahead of them too.
  EXPECT_EQ(seen.rfind("begin", 0), 0u) << seen;
  EXPECT_NE(seen.find("value"), std::string::npos);
  EXPECT_NE(seen.find("leave0"), std::string::npos);

  // The refill happens inside the first move, and the second continues the same drag on the new,
  // shorter content.
  lua("onDrag = function() onDrag = nil list:Fill(3) end");
  touchMove({200, 420});
  touchMove({200, 440});
  EXPECT_EQ(list->count(), 3);
  touchUp({200, 440});
  EXPECT_FALSE(list->IsInDragging());
  // Three items of 100 exactly fill the view of 300, so there is nowhere to scroll and the only
  // resting position is 0.
  world.step(60);  // springs back to the short content
  EXPECT_NEAR(list->GetPos(), 0, 1);
  EXPECT_EQ(list->activeEnd(), 2);

  list->Fill(50, false);
  lua("onDrag = function() CS.Object.Destroy(list.gameObject) end");
  // The touch goes on after the first drag callback has asked for the list's destruction, so later
  // moves and the release must cope with a list that is going away. Lua's handle is checked at the
  // end, not the C++ pointer.
  touchDown({200, 150});
  for (float y = 160; y <= 300; y += 20) touchMove({200, y});
  touchUp({200, 300});
  world.step(5);
  lua("assert(list:IsNull())");
}

TEST_F(VirtualListTest, ItemsExportTheirObjectsReferencesToLua) {
  auto* list = makeList(Layout::Vertical, [this](VirtualList& l) {
    auto* model = l.modelList[0]->model.get();
    // The exporter is put on the RowA template before set-up, so the objects that serve RowA items
    // carry it.
    auto* e = model->AddComponent<shell::ObjectsExporter>();
    e->names = {"root"};
    e->setPathReference(0, {"", ""});
    (void)this;
  });
  // The callback stores the exported name in a global, because the item's object is at hand during
  // the enter; 'none' would mean that the table had no `root`.
  lua("onEnter = function(item) local t = item:Export({}) exported = t.root and t.root.name or 'none' end");
  list->Fill(1, false);
  lua("assert(exported == 'RowA', exported)");
}

TEST_F(VirtualListTest, ADocumentGivesTheListItsTemplatesAndSettings) {
  testsupport::TempDir dir;
  // The templates are given by tree path, "Templates/Row" and "Tip", and must be found in the
  // instantiated copy. The list is used without a Lua table, so Row, the one template, is the
  // default kind.
  auto file = assettest::writeBundle(dir, "lists", {{"assets/bundledres/ui/list.prefab", R"(
    {"type": "GameObject", "name": "List",
     "components": [{"type": "RectTransform", "fields": {"sizeDelta": [200, 300]}}, {"type": "ScrollRect"},
                    {"type": "VirtualList", "fields": {"layoutType": "Vertical", "padingHead": 10, "spacing": 5,
                       "cellCount": 2, "useMask": false, "emptyStrKey": "k", "emptyTipTextPrefeb": "Tip",
                       "modelList": [{"model": "Templates/Row", "defaultSize": 1}]}}],
     "children": [
       {"type": "GameObject", "name": "Tip", "components": [{"type": "RectTransform"}]},
       {"type": "GameObject", "name": "Templates", "children": [
         {"type": "GameObject", "name": "Row", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [90, 40]}}]}]}]})"}});
  auto bundle = engine::AssetBundle::LoadFromFile(file.path, file.offset);
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<engine::GameObject>("ui/list.prefab");
  ASSERT_TRUE(prefab);
  auto* copy = engine::GameObject::Instantiate(*prefab, canvasObject->transform());
  auto* list = copy->GetComponent<VirtualList>();
  ASSERT_TRUE(list);
  list->Fill(3, false);
  // Two cells share each row. The first starts after the head of 10 and the next at 50 + 5 = 55.
  // The length of 40 is Row's measured height, not the defaultSize of 1 in the document.
  EXPECT_EQ(spans(*list), (std::vector<std::pair<float, float>>{{-10, -50}, {-10, -50}, {-55, -95}}));
  EXPECT_FALSE(copy->GetComponent<ui::RectMask2D>());
  list->Fill(0, false);
  EXPECT_TRUE(list->emptyTip());
  // Errors are looked for at the end, so that those from loading, filling and showing the tip
  // would all be caught.
  for (const auto& line : logLines.lines()) EXPECT_NE(line.type, engine::LogType::Error) << line.text;
}

TEST_F(VirtualListTest, AListOfTenThousandRowsDrawsItsWindowAfterADrag) {
  // Installed before the list exists, so that there is a screen image to compare at the end.
  render::Renderer::install();
  // Rows striped by index and headers every tenth item, each with its index as a label.
  auto* list = makeList(Layout::Vertical, [this](VirtualList& l) {
    l.padingHead = 6;
    l.spacing = 4;
    for (auto& info : l.modelList) {
      auto* model = info->model.get();
      // The plain Graphic that templ() adds is switched off so that the Image added next is what
      // paints the row.
      model->GetComponent<ui::Graphic>()->setEnabled(false);
      model->AddComponent<ui::Image>();
      auto* label = engine::GameObject::Create("Label");
      label->transform()->SetParent(model->transform(), false);
      auto* rt = ui::RectTransform::ensure(label);
      // Anchors at opposite corners stretch the label with its row, and -20 makes it narrower: 160
      // wide in a row of 180.
      rt->setAnchorMin({0, 0});
      rt->setAnchorMax({1, 1});
      rt->setSizeDelta({-20, 0});
      auto* text = label->AddComponent<ui::Text>();
      text->setFontSize(22);
      text->setAlignment(render::TextAnchor::MiddleLeft);
      text->setColor({0.1f, 0.1f, 0.12f, 1});
    }
    (void)this;
  });
  listObject->AddComponent<ui::Image>()->setColor({0.2f, 0.22f, 0.28f, 1});
  // Objects are reused, so the callback sets both colour and text on each enter; otherwise a row
  // would show what its last item left there. Headers are the indices divisible by ten and use
  // RowB at 50; the others use RowA at 100.
  lua(R"(
    onEnter = function(item)
      local go = item.gameObject
      local header = item.index % 10 == 0
      go:GetComponent("Image").color = header and CS.Color(0.95, 0.75, 0.3) or
        (item.index % 2 == 0 and CS.Color(0.85, 0.88, 0.95) or CS.Color(0.75, 0.8, 0.9))
      go.transform:Find("Label").gameObject:GetComponent("Text").text = (header and "Section " or "Item ") .. item.index
    end
    for i = 1, 10000 do kinds[i] = (i - 1) % 10 == 0 and 'RowB' or 'RowA' sizes[i] = (i - 1) % 10 == 0 and 50 or 100 end
  )");
  list->Fill(10000, false);
  // Ten items take 50 + 9 * 100 + 10 * 4 = 990, so item 4997 starts at 6 + 499 * 990 + 54 + 6 *
  // 104 = 494694, far from either end of the content.
  list->MoveToItem(4997);
  touchDown({200, 150});
  for (float y = 155; y <= 215; y += 10) touchMove({200, y});
  touchUp({200, 215});
  world.step(120);  // the fling settles
  // The drag goes forward, so the window cannot start before 4997. A view of 300 holds just a few
  // rows, and a span of ten or more would mean that items are not being given back.
  EXPECT_GE(list->activeStart(), 4997);
  EXPECT_LT(list->activeEnd() - list->activeStart(), 10);
  EXPECT_TRUE(testsupport::matchesGolden(render::Renderer::screen(),
                                         std::string(GS_SOURCE_DIR) + "/tests/shell/ui/golden/virtual_list.png"));
  // The renderer is shared by the whole process, so it is taken down again for the tests that
  // follow.
  render::Renderer::uninstall();
  render::Renderer::reset();
}

}  // namespace
