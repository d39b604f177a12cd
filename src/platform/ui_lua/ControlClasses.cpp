/*
 * Describes the interactive UI controls to Lua: Selectable, Button, Toggle, ToggleGroup and
 * ScrollRect. Small free functions adapt the C++ members, and describeControlClasses() binds them
 * by address under the names that scripts use. Control events are not exposed directly: a getter
 * wraps the control and an accessor lambda in a shared UiEvent handle, whose type is described
 * just before the control's class. The functions here hold no state, so reads and writes go
 * straight to the component.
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
#include "platform/ui_lua/ComponentClass.h"
#include "platform/ui_lua/UiClasses.h"
#include "platform/ui_lua/UiEvent.h"
#include "platform/ui_lua/ValueTypes.h"

namespace uilua {
namespace {

using ui::Graphic;
using ui::Image;
using ui::RectTransform;

using ui::Selectable;
// The functions below are template arguments given by address, so each name must stay unique in
// this namespace; a second overload would make `&interactable` ambiguous. That is why some carry a
// prefix, such as selectableImage and toggleGraphic.
bool interactable(const Selectable& s) { return s.interactable(); }
void setInteractable(Selectable& s, bool v) { s.setInteractable(v); }
// Separate from interactable(): that one is the property's own value, while this calls
// IsInteractable() and is bound as a method.
bool isInteractable(const Selectable& s) { return s.IsInteractable(); }
Selectable::Transition transition(const Selectable& s) { return s.transition(); }
void setTransition(Selectable& s, Selectable::Transition t) { s.setTransition(t); }
// Returned by value, so changing a field of the result does not touch the control; a script has to
// assign the whole block back through setColors.
ui::ColorBlock colors(const Selectable& s) { return s.colors(); }
void setColors(Selectable& s, const ui::ColorBlock& b) { s.setColors(b); }
Graphic* targetGraphic(const Selectable& s) { return s.targetGraphic(); }
void setTargetGraphic(Selectable& s, Graphic* g) { s.setTargetGraphic(g); }
Image* selectableImage(const Selectable& s) { return s.image(); }
void select(Selectable& s) { s.Select(); }

using ui::Button;
using ClickEvent = UiEvent<Button>;
// Makes a new handle on each read, and the handles lead to the same event of the same button. The
// lambda's `auto&` return type is essential: plain `auto` would return a copy of the event, and
// listeners added to the copy would never be called.
std::shared_ptr<ClickEvent> onClick(Button& b) {
  return std::make_shared<ClickEvent>(b, [](Button& x) -> auto& { return x.onClick(); });
}

using ui::Toggle;
using ToggleEvent = UiEvent<Toggle, bool>;
bool isOn(const Toggle& t) { return t.isOn(); }
// Differs from setIsOnWithoutNotify below in the setter it calls; scripts choose between assigning
// isOn and calling SetIsOnWithoutNotify.
void setIsOn(Toggle& t, bool on) { t.setIsOn(on); }
void setIsOnWithoutNotify(Toggle& t, bool on) { t.SetIsOnWithoutNotify(on); }
// Works like onClick, with a bool as the event's argument.
std::shared_ptr<ToggleEvent> toggleChanged(Toggle& t) {
  return std::make_shared<ToggleEvent>(t, [](Toggle& x) -> auto& { return x.onValueChanged(); });
}
Graphic* toggleGraphic(const Toggle& t) { return t.graphic(); }
void setToggleGraphic(Toggle& t, Graphic* g) { t.setGraphic(g); }
ui::ToggleGroup* toggleGroup(const Toggle& t) { return t.group(); }
void setToggleGroup(Toggle& t, ui::ToggleGroup* g) { t.setGroup(g); }

using ui::ToggleGroup;
bool allowSwitchOff(const ToggleGroup& g) { return g.allowSwitchOff(); }
void setAllowSwitchOff(ToggleGroup& g, bool v) { g.setAllowSwitchOff(v); }
bool anyTogglesOn(const ToggleGroup& g) { return g.AnyTogglesOn(); }
std::vector<Toggle*> activeToggles(const ToggleGroup& g) { return g.ActiveToggles(); }
// The argument may be left out in Lua: nil becomes true, so callbacks are sent unless the script
// passes false.
void setAllTogglesOff(ToggleGroup& g, std::optional<bool> sendCallback) { g.SetAllTogglesOff(sendCallback.value_or(true)); }

using ui::ScrollRect;
using ScrollEvent = UiEvent<ScrollRect, glm::vec2>;
// Content and viewport travel as raw pointers in both directions, and nothing here takes ownership
// of them. Lua sets the objects themselves, whereas the JSON reader sets paths.
RectTransform* content(const ScrollRect& s) { return s.content(); }
void setContent(ScrollRect& s, RectTransform* r) { s.setContent(r); }
RectTransform* viewport(const ScrollRect& s) { return s.viewport(); }
void setViewport(ScrollRect& s, RectTransform* r) { s.setViewport(r); }
bool horizontal(const ScrollRect& s) { return s.horizontal(); }
void setHorizontal(ScrollRect& s, bool v) { s.setHorizontal(v); }
bool vertical(const ScrollRect& s) { return s.vertical(); }
void setVertical(ScrollRect& s, bool v) { s.setVertical(v); }
ScrollRect::MovementType movementType(const ScrollRect& s) { return s.movementType(); }
void setMovementType(ScrollRect& s, ScrollRect::MovementType t) { s.setMovementType(t); }
float elasticity(const ScrollRect& s) { return s.elasticity(); }
void setElasticity(ScrollRect& s, float v) { s.setElasticity(v); }
bool inertia(const ScrollRect& s) { return s.inertia(); }
void setInertia(ScrollRect& s, bool v) { s.setInertia(v); }
float decelerationRate(const ScrollRect& s) { return s.decelerationRate(); }
void setDecelerationRate(ScrollRect& s, float v) { s.setDecelerationRate(v); }
float scrollSensitivity(const ScrollRect& s) { return s.scrollSensitivity(); }
void setScrollSensitivity(ScrollRect& s, float v) { s.setScrollSensitivity(v); }
glm::vec2 velocity(const ScrollRect& s) { return s.velocity(); }
void setVelocity(ScrollRect& s, glm::vec2 v) { s.setVelocity(v); }
// The position can be used as a pair or one axis at a time through the functions below, which call
// the single-axis members of ScrollRect.
glm::vec2 normalizedPosition(const ScrollRect& s) { return s.normalizedPosition(); }
void setNormalizedPosition(ScrollRect& s, glm::vec2 p) { s.setNormalizedPosition(p); }
float horizontalPosition(const ScrollRect& s) { return s.horizontalNormalizedPosition(); }
void setHorizontalPosition(ScrollRect& s, float v) { s.setHorizontalNormalizedPosition(v); }
float verticalPosition(const ScrollRect& s) { return s.verticalNormalizedPosition(); }
void setVerticalPosition(ScrollRect& s, float v) { s.setVerticalNormalizedPosition(v); }
bool isDragging(const ScrollRect& s) { return s.isDragging(); }
void stopMovement(ScrollRect& s) { s.StopMovement(); }
// The event's argument is a glm::vec2; otherwise the same pattern as onClick.
std::shared_ptr<ScrollEvent> scrollChanged(ScrollRect& s) {
  return std::make_shared<ScrollEvent>(s, [](ScrollRect& x) -> auto& { return x.onValueChanged(); });
}

}  // namespace

// The chains below map Lua names to the functions above. A property with one function has no
// setter, as with "image" and "isDragging".
void describeControlClasses() {
  using Transition = Selectable::Transition;
  // Enumerators are bound by name here, so their order is free. The JSON reader in UiFields.cpp
  // instead casts a list position, so a new Transition must be added there too, at the index equal
  // to its value.
  component<Selectable>("Selectable")
      .property<&interactable, &setInteractable>("interactable")
      .method<&isInteractable>("IsInteractable")
      .property<&transition, &setTransition>("transition")
      .property<&colors, &setColors>("colors")
      .property<&targetGraphic, &setTargetGraphic>("targetGraphic")
      .property<&selectableImage>("image")
      .method<&select>("Select")
      .enumeration<Transition>("Transition", {{"None", Transition::None},
                                              {"ColorTint", Transition::ColorTint},
                                              {"SpriteSwap", Transition::SpriteSwap}});

  // The template arguments must match those of ClickEvent, because UiEvent<Button> is the type
  // that onClick returns.
  describeEvent<Button>("Button.ClickEvent");
  // Naming Selectable as a base lets Lua pass a Button where a Selectable is expected; component()
  // adds Component and Object itself.
  component<Button, Selectable>("Button").property<&onClick>("onClick");

  // Carries the bool of ToggleEvent; changing one without the other would describe a different
  // handle type from the one toggleChanged returns.
  describeEvent<Toggle, bool>("Toggle.ValueChangedEvent");
  component<Toggle, Selectable>("Toggle")
      .property<&isOn, &setIsOn>("isOn")
      .method<&setIsOnWithoutNotify>("SetIsOnWithoutNotify")
      .property<&toggleChanged>("onValueChanged")
      .property<&toggleGraphic, &setToggleGraphic>("graphic")
      .property<&toggleGroup, &setToggleGroup>("group");

  // AnyTogglesOn and ActiveToggles are methods, so a script calls them with parentheses, unlike
  // allowSwitchOff.
  component<ToggleGroup>("ToggleGroup")
      .property<&allowSwitchOff, &setAllowSwitchOff>("allowSwitchOff")
      .method<&anyTogglesOn>("AnyTogglesOn")
      .method<&activeToggles>("ActiveToggles")
      .method<&setAllTogglesOff>("SetAllTogglesOff");

  using Movement = ScrollRect::MovementType;
  // Must agree with ScrollEvent, including the glm::vec2 argument.
  describeEvent<ScrollRect, glm::vec2>("ScrollRect.ValueChangedEvent");
  // The Lua names of the single-axis positions are longer than the C++ ones:
  // "horizontalNormalizedPosition" is bound to horizontalPosition. As with Transition, the names
  // of MovementType also appear in the JSON reader, where their order counts.
  component<ScrollRect>("ScrollRect")
      .property<&content, &setContent>("content")
      .property<&viewport, &setViewport>("viewport")
      .property<&horizontal, &setHorizontal>("horizontal")
      .property<&vertical, &setVertical>("vertical")
      .property<&movementType, &setMovementType>("movementType")
      .property<&elasticity, &setElasticity>("elasticity")
      .property<&inertia, &setInertia>("inertia")
      .property<&decelerationRate, &setDecelerationRate>("decelerationRate")
      .property<&scrollSensitivity, &setScrollSensitivity>("scrollSensitivity")
      .property<&velocity, &setVelocity>("velocity")
      .property<&normalizedPosition, &setNormalizedPosition>("normalizedPosition")
      .property<&horizontalPosition, &setHorizontalPosition>("horizontalNormalizedPosition")
      .property<&verticalPosition, &setVerticalPosition>("verticalNormalizedPosition")
      .property<&isDragging>("isDragging")
      .method<&stopMovement>("StopMovement")
      .property<&scrollChanged>("onValueChanged")
      .enumeration<Movement>("MovementType", {{"Unrestricted", Movement::Unrestricted},
                                              {"Elastic", Movement::Elastic},
                                              {"Clamped", Movement::Clamped}});
}

}  // namespace uilua
