/*
 * Describes the interactive controls to Lua, binding names to the C++ getters, setters and
 * methods. Small free functions adapt what cannot be bound as it stands: signals are wrapped in
 * UiEvent objects, and a default argument becomes an optional. describeControlClasses describes
 * each event class ahead of the component whose property returns it, and Selectable ahead of
 * Button and Toggle, which name it as their base.
 */
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/luavm/Class.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"
#include "platform/engine_lua/ComponentClass.h"
#include "platform/ui_lua/UiClasses.h"
#include "platform/ui_lua/UiEvent.h"
#include "platform/ui_lua/ValueTypes.h"

namespace uilua {
namespace {

using ui::Graphic;
using ui::Image;
using ui::RectTransform;

using ui::Selectable;

using ui::Button;
using ClickEvent = UiEvent<Button>;
// Each read of the property makes a new wrapper, but all wrappers of one button reach the same
// signal. The lambda's auto& return type matters: plain auto would return by value instead of
// giving the button's own signal.
std::shared_ptr<ClickEvent> onClick(Button& b) {
  return std::make_shared<ClickEvent>(b, [](Button& x) -> auto& { return x.onClick(); });
}

using ui::Toggle;
using ToggleEvent = UiEvent<Toggle, bool>;
// The same wrapping as for onClick, with the signal's bool argument as part of the event type.
std::shared_ptr<ToggleEvent> toggleChanged(Toggle& t) {
  return std::make_shared<ToggleEvent>(t, [](Toggle& x) -> auto& { return x.onValueChanged(); });
}

using ui::ToggleGroup;
// A bound function pointer carries no default arguments, so the C++ default is restored here:
// leaving the argument out in Lua acts as true, and false turns the toggles off without callbacks.
void setAllTogglesOff(ToggleGroup& g, std::optional<bool> sendCallback) { g.SetAllTogglesOff(sendCallback.value_or(true)); }

using ui::ScrollRect;
using ScrollEvent = UiEvent<ScrollRect, glm::vec2>;
// Listeners of this event receive a glm::vec2, so the UiEvent type and the describeEvent call
// further down must name the same argument type.
std::shared_ptr<ScrollEvent> scrollChanged(ScrollRect& s) {
  return std::make_shared<ScrollEvent>(s, [](ScrollRect& x) -> auto& { return x.onValueChanged(); });
}

}  // namespace

void describeControlClasses() {
  // Properties bound with a getter alone, such as image here and isDragging on ScrollRect, have no
  // setter for Lua to call.
  enginelua::component<Selectable>()
      .property<&Selectable::interactable, &Selectable::setInteractable>("interactable")
      .method<&Selectable::IsInteractable>("IsInteractable")
      .property<&Selectable::transition, &Selectable::setTransition>("transition")
      .property<&Selectable::colors, &Selectable::setColors>("colors")
      .property<&Selectable::targetGraphic, &Selectable::setTargetGraphic>("targetGraphic")
      .property<&Selectable::image>("image")
      .method<&Selectable::Select>("Select")
      .enumeration("Transition", Selectable::kTransitionNames);

  describeEvent<Button>("Button.ClickEvent");
  enginelua::component<Button, Selectable>().property<&onClick>("onClick");

  describeEvent<Toggle, bool>("Toggle.ValueChangedEvent");
  // Assigning isOn goes through setIsOn and notifies listeners; SetIsOnWithoutNotify is the way
  // for a script to change the value silently, for instance from inside its own onValueChanged
  // handler.
  enginelua::component<Toggle, Selectable>()
      .property<&Toggle::isOn, &Toggle::setIsOn>("isOn")
      .method<&Toggle::SetIsOnWithoutNotify>("SetIsOnWithoutNotify")
      .property<&toggleChanged>("onValueChanged")
      .property<&Toggle::graphic, &Toggle::setGraphic>("graphic")
      .property<&Toggle::group, &Toggle::setGroup>("group");

  // SetAllTogglesOff is bound to the free function above, not to the member, so that its argument
  // stays optional.
  enginelua::component<ToggleGroup>()
      .property<&ToggleGroup::allowSwitchOff, &ToggleGroup::setAllowSwitchOff>("allowSwitchOff")
      .method<&ToggleGroup::AnyTogglesOn>("AnyTogglesOn")
      .method<&ToggleGroup::ActiveToggles>("ActiveToggles")
      .method<&setAllTogglesOff>("SetAllTogglesOff");

  describeEvent<ScrollRect, glm::vec2>("ScrollRect.ValueChangedEvent");
  // The getter and setter pairs mean that a script's assignment runs the control's own setter, not
  // a raw write to a field.
  enginelua::component<ScrollRect>()
      .property<&ScrollRect::content, &ScrollRect::setContent>("content")
      .property<&ScrollRect::viewport, &ScrollRect::setViewport>("viewport")
      .property<&ScrollRect::horizontal, &ScrollRect::setHorizontal>("horizontal")
      .property<&ScrollRect::vertical, &ScrollRect::setVertical>("vertical")
      .property<&ScrollRect::movementType, &ScrollRect::setMovementType>("movementType")
      .property<&ScrollRect::elasticity, &ScrollRect::setElasticity>("elasticity")
      .property<&ScrollRect::inertia, &ScrollRect::setInertia>("inertia")
      .property<&ScrollRect::decelerationRate, &ScrollRect::setDecelerationRate>("decelerationRate")
      .property<&ScrollRect::scrollSensitivity, &ScrollRect::setScrollSensitivity>("scrollSensitivity")
      .property<&ScrollRect::velocity, &ScrollRect::setVelocity>("velocity")
      .property<&ScrollRect::normalizedPosition, &ScrollRect::setNormalizedPosition>("normalizedPosition")
      .property<&ScrollRect::horizontalNormalizedPosition, &ScrollRect::setHorizontalNormalizedPosition>("horizontalNormalizedPosition")
      .property<&ScrollRect::verticalNormalizedPosition, &ScrollRect::setVerticalNormalizedPosition>("verticalNormalizedPosition")
      .property<&ScrollRect::isDragging>("isDragging")
      .method<&ScrollRect::StopMovement>("StopMovement")
      .property<&scrollChanged>("onValueChanged")
      .enumeration("MovementType", ScrollRect::kMovementTypeNames);
}

}  // namespace uilua
