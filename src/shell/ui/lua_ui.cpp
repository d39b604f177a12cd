/*
 * Sets up the UI part of the Lua binding in one call. Component names are registered first, then
 * each class is described with the bases, methods and properties that scripts may use. What is not
 * listed here stays out of a script's reach, so a new member of a component needs a line of its
 * own.
 */
#include "shell/ui/lua_ui.h"

#include "platform/luavm/Class.h"
#include "platform/ui/EventData.h"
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

namespace shell {

void registerUiClasses() {
  // Screens name the engine's UI components and these in their documents, and Lua in GetComponent.
  ui::registerUiComponents();
  describePointerEventData();
  registerShellUiComponents();

  // Update and OnEnable are not listed, but the input handlers are. A script that calls one takes
  // the same path as a real event: OnPointerClick selects the object and then calls back into the
  // Lua table.
  luavm::Class<PointerEventHander>("PointerEventHander")
      .base<engine::Component>()
      .base<engine::Object>()
      .method<&PointerEventHander::SetCallBackHander>("SetCallBackHander")
      .method<&PointerEventHander::OnBeginDrag>("OnBeginDrag")
      .method<&PointerEventHander::OnEndDrag>("OnEndDrag")
      .method<&PointerEventHander::OnDrag>("OnDrag")
      .method<&PointerEventHander::OnPointerDown>("OnPointerDown")
      .method<&PointerEventHander::OnPointerUp>("OnPointerUp")
      .method<&PointerEventHander::OnPointerClick>("OnPointerClick")
      .method<&PointerEventHander::OnPointerExit>("OnPointerExit");

  luavm::Class<DragEventHander>("DragEventHander")
      .base<engine::Component>()
      .base<engine::Object>()
      .method<&DragEventHander::SetCallBackHander>("SetCallBackHander")
      .method<&DragEventHander::SetUserData>("SetUserData")
      .property<&DragEventHander::draggable>("draggable")
      .method<&DragEventHander::OnBeginDrag>("OnBeginDrag")
      .method<&DragEventHander::OnEndDrag>("OnEndDrag")
      .method<&DragEventHander::OnDrag>("OnDrag");

  luavm::Class<EventTriggerHander>("EventTriggerHander")
      .base<engine::Component>()
      .base<engine::Object>()
      .method<&EventTriggerHander::SetCallBackHander>("SetCallBackHander")
      .method<&EventTriggerHander::OnPointerDown>("OnPointerDown")
      .method<&EventTriggerHander::OnPointerUp>("OnPointerUp");

  // The callback is a property here, where the three relays above take theirs through
  // SetCallBackHander.
  luavm::Class<AnimationsEvents>("AnimationsEvents")
      .base<engine::Component>()
      .base<engine::Object>()
      .property<&AnimationsEvents::eventCallBack>("eventCallBack")
      .method<&AnimationsEvents::startAniEvent>("startAniEvent")
      .method<&AnimationsEvents::stopAniEvent>("stopAniEvent");

  // Only the bases are described: the pass-through handlers and `dragedObject` are for the
  // engine's side.
  luavm::Class<GuideHitzoneLayerCast>("GuideHitzoneLayerCast").base<engine::Component>().base<engine::Object>();

  // `startRect` is left out, so it is set from asset documents and not by scripts. `Instance` is
  // static: scripts read it from the class itself.
  luavm::Class<FPSDisplayer>("FPSDisplayer")
      .base<engine::Component>()
      .base<engine::Object>()
      .staticProperty<&FPSDisplayer::Instance>("Instance")
      .property<&FPSDisplayer::updateColor>("updateColor")
      .property<&FPSDisplayer::allowDrag>("allowDrag")
      .property<&FPSDisplayer::frequency>("frequency")
      .property<&FPSDisplayer::nbDecimal>("nbDecimal")
      .property<&FPSDisplayer::sFPS>("sFPS");

  // No bases, as only a static property is offered and scripts need no object to read it.
  luavm::Class<window::DesktopWindow>("DesktopWindow").staticProperty<&window::DesktopWindow::isOpen>("isOpen");
}

}  // namespace shell
