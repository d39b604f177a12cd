#include "shell/ui/lua_ui.h"

#include "platform/assets/Sprite.h"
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

namespace shell {

void registerUiClasses() {
  // Screens name the engine's UI components and these in their documents, and Lua in GetComponent.
  ui::registerUiComponents();
  describePointerEventData();
  registerShellUiComponents();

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

  luavm::Class<AnimationsEvents>("AnimationsEvents")
      .base<engine::Component>()
      .base<engine::Object>()
      .property<&AnimationsEvents::eventCallBack>("eventCallBack")
      .method<&AnimationsEvents::startAniEvent>("startAniEvent")
      .method<&AnimationsEvents::stopAniEvent>("stopAniEvent");

  luavm::Class<GuideHitzoneLayerCast>("GuideHitzoneLayerCast").base<engine::Component>().base<engine::Object>();

  luavm::Class<FPSDisplayer>("FPSDisplayer")
      .base<engine::Component>()
      .base<engine::Object>()
      .staticProperty<&FPSDisplayer::Instance>("Instance")
      .property<&FPSDisplayer::updateColor>("updateColor")
      .property<&FPSDisplayer::allowDrag>("allowDrag")
      .property<&FPSDisplayer::frequency>("frequency")
      .property<&FPSDisplayer::nbDecimal>("nbDecimal")
      .property<&FPSDisplayer::sFPS>("sFPS");

  luavm::Class<UILocalize>("UILocalize")
      .base<engine::Component>()
      .base<engine::Object>()
      .function<&UILocalize::GetText>("GetText")
      .function<&UILocalize::Clear>("Clear")
      .staticProperty<&UILocalize::textLocalizeFunc>("textLocalizeFunc")
      .staticProperty<&UILocalize::spriteLocalizeFunc>("spriteLocalizeFunc")
      .property<&UILocalize::key>("key")
      .property<&UILocalize::is_sprite>("is_sprite");

  luavm::Class<UGUISpriteAnimation>("UGUISpriteAnimation")
      .base<engine::Component>()
      .base<engine::Object>()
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

  luavm::Class<window::DesktopWindow>("DesktopWindow").staticProperty<&window::DesktopWindow::isOpen>("isOpen");
}

}  // namespace shell
