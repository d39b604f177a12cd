/*
 * Exposes the shell's UI classes to Lua. registerUiClasses first registers the component types
 * that documents name, then describes class by class which members scripts can reach, leaving the
 * longer descriptions to describeVirtualList and describeWidgetClasses. The quoted strings are the
 * names scripts use, so their spelling is part of the interface even where it is odd. Small free
 * functions supply shorter forms of some list methods.
 */
#include "shell/ui/lua_ui.h"

#include "platform/assets/Sprite.h"
#include "platform/engine_lua/ComponentClass.h"
#include "platform/luavm/Class.h"
#include "platform/ui/EventData.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiComponents.h"
#include "platform/window/DesktopWindow.h"
#include "shell/lua/lua_bridges.h"
#include "shell/ui/AnimationsEvents.h"
#include "shell/ui/DragEventHander.h"
#include "shell/ui/EventTriggerHander.h"
#include "shell/ui/FPSDisplayer.h"
#include "shell/ui/GuideHitzoneLayerCast.h"
#include "shell/ui/PointerEventHander.h"
#include "shell/ui/ShellUiComponents.h"
#include "shell/ui/UGUISpriteAnimation.h"
#include "shell/ui/UILocalize.h"
#include "shell/ui/VirtualList.h"
#include "shell/ui/lua_widgets.h"

namespace shell {

namespace {

// Gives Lua the form without keepPosition: list:Fill(50) runs Fill(50, false), while list:Fill(50,
// true) reaches the member itself. A free function that takes the object first binds like a
// method. The three helpers below shorten Clear, UpdateItemContent and SetEmptyTipStr in the same
// way.
void fill(VirtualList& l, int32_t n) { l.Fill(n, false); }
void clear(VirtualList& l) { l.Clear(false); }
void updateItemContent(VirtualList& l, int32_t index) { l.UpdateItemContent(index, false); }
void setEmptyTipStr(VirtualList& l, const std::string& str) { l.SetEmptyTipStr(str, ""); }

void describeVirtualList() {
  using L = VirtualList;
  // Constructible from Lua so that a script can build entries for modelList itself. modelPath is
  // left out because it serves documents, which name the template by path; a script sets `model`
  // to the object directly.
  luavm::Class<L::PrefabInfo>("VirtualList.PrefabInfo")
      .constructor<>()
      .property<&L::PrefabInfo::defaultSize>("defaultSize")
      .property<&L::PrefabInfo::model>("model");
  // Positions reach Lua as signed axis coordinates: in a vertical list, a point 100 units in from
  // the top is -100, and in a horizontal list, 100 units in from the left is 100. `size` is a
  // separate field, so scripts need not derive it from the two ends.
  luavm::Class<L::ListItem>("VirtualList.ListItem")
      .constructor<>()
      .property<&L::ListItem::gameObject>("gameObject")
      .property<&L::ListItem::tag>("tag")
      .property<&L::ListItem::prefabName>("prefabName")
      .property<&L::ListItem::index>("index")
      .property<&L::ListItem::startPos>("startPos")
      .property<&L::ListItem::endPos>("endPos")
      .property<&L::ListItem::size>("size")
      .method<&L::ListItem::Export>("Export");
  // A name bound twice is an overload pair: the member with its full arguments and the helper
  // above with one fewer. The C++ accessors such as count, activeStart and pooledCount are not
  // bound. GetItemByIndex throws for an index outside the list, so a script should pass only
  // indices that the current list has. The drag handlers are bound too, which lets a script hand
  // on a drag that another object received.
  enginelua::component<L>()
      .enumeration("VirtualListLayoutType", L::kLayoutTypeNames)
      .method<&L::SetDelegate>("SetDelegate")
      .method<&L::Fill>("Fill")
      .method<&fill>("Fill")
      .method<&L::Remove>("Remove")
      .method<&L::Insert>("Insert")
      .method<&L::SetEmptyTipStr>("SetEmptyTipStr")
      .method<&setEmptyTipStr>("SetEmptyTipStr")
      .method<&L::Clear>("Clear")
      .method<&clear>("Clear")
      .method<&L::ClearPool>("ClearPool")
      .method<&L::UpdateActiveItem>("UpdateActiveItem")
      .method<&L::UpdateItemContent>("UpdateItemContent")
      .method<&updateItemContent>("UpdateItemContent")
      .method<&L::GetItemByIndex>("GetItemByIndex")
      .method<&L::GetItemByTag>("GetItemByTag")
      .method<&L::MoveToPos>("MoveToPos")
      .method<&L::GetPos>("GetPos")
      .method<&L::MoveToItem>("MoveToItem")
      .method<&L::IsInDragging>("IsInDragging")
      .method<&L::OnBeginDrag>("OnBeginDrag")
      .method<&L::OnDrag>("OnDrag")
      .method<&L::OnEndDrag>("OnEndDrag")
      .property<&L::modelList>("modelList")
      .property<&L::layoutType>("layoutType")
      .property<&L::padingHead>("padingHead")
      .property<&L::padingTail>("padingTail")
      .property<&L::spacing>("spacing")
      .property<&L::cellCount>("cellCount")
      .property<&L::cellSpacing>("cellSpacing")
      .property<&L::useMask>("useMask")
      .property<&L::emptyStrKey>("emptyStrKey")
      .property<&L::emptyTipTextPrefeb>("emptyTipTextPrefeb")
      .property<&L::emptyTipTextObject>("emptyTipTextObject");
}

}  // namespace

void registerUiClasses() {
  // Screens name the engine's UI components and these in their documents, and Lua in GetComponent.
  ui::registerUiComponents();
  // The list's drag handlers, bound further down, take a PointerEventData, so Lua needs that class
  // described in order to pass one through.
  describePointerEventData();
  registerShellUiComponents();

  enginelua::component<PointerEventHander>()
      .method<&PointerEventHander::SetCallBackHander>("SetCallBackHander")
      .method<&PointerEventHander::OnBeginDrag>("OnBeginDrag")
      .method<&PointerEventHander::OnEndDrag>("OnEndDrag")
      .method<&PointerEventHander::OnDrag>("OnDrag")
      .method<&PointerEventHander::OnPointerDown>("OnPointerDown")
      .method<&PointerEventHander::OnPointerUp>("OnPointerUp")
      .method<&PointerEventHander::OnPointerClick>("OnPointerClick")
      .method<&PointerEventHander::OnPointerExit>("OnPointerExit");

  // `draggable` is a plain property, so a script can switch it on a live object without setting
  // its callback again.
  enginelua::component<DragEventHander>()
      .method<&DragEventHander::SetCallBackHander>("SetCallBackHander")
      .method<&DragEventHander::SetUserData>("SetUserData")
      .property<&DragEventHander::draggable>("draggable")
      .method<&DragEventHander::OnBeginDrag>("OnBeginDrag")
      .method<&DragEventHander::OnEndDrag>("OnEndDrag")
      .method<&DragEventHander::OnDrag>("OnDrag");

  enginelua::component<EventTriggerHander>()
      .method<&EventTriggerHander::SetCallBackHander>("SetCallBackHander")
      .method<&EventTriggerHander::OnPointerDown>("OnPointerDown")
      .method<&EventTriggerHander::OnPointerUp>("OnPointerUp");

  // The callback is assigned as a property here, unlike the relays above, which take theirs
  // through SetCallBackHander.
  enginelua::component<AnimationsEvents>()
      .property<&AnimationsEvents::eventCallBack>("eventCallBack")
      .method<&AnimationsEvents::startAniEvent>("startAniEvent")
      .method<&AnimationsEvents::stopAniEvent>("stopAniEvent");

  // No members are bound, but the description is still what makes the type known to Lua, for
  // example as the argument of GetComponent.
  enginelua::component<GuideHitzoneLayerCast>();

  // `Instance` belongs to the class, so a script reaches the overlay through it without first
  // finding the object that carries it; the other properties need that instance.
  enginelua::component<FPSDisplayer>()
      .staticProperty<&FPSDisplayer::Instance>("Instance")
      .property<&FPSDisplayer::updateColor>("updateColor")
      .property<&FPSDisplayer::allowDrag>("allowDrag")
      .property<&FPSDisplayer::frequency>("frequency")
      .property<&FPSDisplayer::nbDecimal>("nbDecimal")
      .property<&FPSDisplayer::sFPS>("sFPS");

  describeVirtualList();
  describeWidgetClasses();

  // Entries bound with `function` are called on the class with a dot, as in
  // UILocalize.GetText(...), and take no object. The two localize functions are static as well:
  // assigning one replaces it for the whole class, whereas `key` and `is_sprite` belong to a
  // single component.
  enginelua::component<UILocalize>()
      .function<&UILocalize::GetText>("GetText")
      .function<&UILocalize::Clear>("Clear")
      .staticProperty<&UILocalize::textLocalizeFunc>("textLocalizeFunc")
      .staticProperty<&UILocalize::spriteLocalizeFunc>("spriteLocalizeFunc")
      .property<&UILocalize::key>("key")
      .property<&UILocalize::is_sprite>("is_sprite");

  // The sprite group calls go through the class, while playback calls such as Play and Stop act on
  // one animation object.
  enginelua::component<UGUISpriteAnimation>()
      .function<&UGUISpriteAnimation::InitGroup>("InitGroup")
      .function<&UGUISpriteAnimation::AddSpriteToGroup>("AddSpriteToGroup")
      .function<&UGUISpriteAnimation::ClearSpriteGroups>("ClearSpriteGroups")
      .method<&UGUISpriteAnimation::Play>("Play")
      .method<&UGUISpriteAnimation::PlayReverse>("PlayReverse")
      .method<&UGUISpriteAnimation::Pause>("Pause")
      .method<&UGUISpriteAnimation::Resume>("Resume")
      .method<&UGUISpriteAnimation::Stop>("Stop")
      .method<&UGUISpriteAnimation::Rewind>("Rewind")
      .method<&UGUISpriteAnimation::SetSprite>("SetSprite")
      .property<&UGUISpriteAnimation::FrameCount>("FrameCount")
      .property<&UGUISpriteAnimation::ImageSource>("ImageSource")
      .property<&UGUISpriteAnimation::mCurFrame>("mCurFrame")
      .property<&UGUISpriteAnimation::mDelta>("mDelta")
      .property<&UGUISpriteAnimation::FPS>("FPS")
      .property<&UGUISpriteAnimation::mIsPlaying>("mIsPlaying")
      .property<&UGUISpriteAnimation::Foward>("Foward")
      .property<&UGUISpriteAnimation::Loop>("Loop");

  // A plain class, not a component: no constructor or instance member is described, so Lua uses it
  // only to ask about `isOpen`.
  luavm::Class<window::DesktopWindow>("DesktopWindow").staticProperty<&window::DesktopWindow::isOpen>("isOpen");
}

}  // namespace shell
