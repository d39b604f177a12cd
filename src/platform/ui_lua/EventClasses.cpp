/*
 * Describes the event system, the event data, the raycasters and event triggers to Lua. Free
 * functions reshape calls that do not suit a script: object references become plain pointers, an
 * output list becomes a return value, and missing arguments get their defaults.
 * describeEventClasses registers the UI component types first, then describes base classes ahead
 * of the classes that name them.
 */
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine_lua/ComponentClass.h"
#include "platform/luavm/Class.h"
#include "platform/ui/BaseRaycaster.h"
#include "platform/ui/EventData.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui_lua/UiClasses.h"
#include "platform/ui_lua/UiEvent.h"
#include "platform/ui_lua/ValueTypes.h"

namespace uilua {
namespace {

using engine::GameObject;
using ui::BaseEventData;
using ui::EventSystem;
using ui::PointerEventData;
using ui::RaycastResult;

// Lua passes the object alone; the event data belongs to the host's own calls.
void setSelected(EventSystem& s, GameObject* go) { s.SetSelectedGameObject(go); }
// Called without an id, the question is about the left mouse button's pointer, kMouseLeft.
bool pointerOver(const EventSystem& s, std::optional<int> pointerId) {
  return s.IsPointerOverGameObject(pointerId.value_or(PointerEventData::kMouseLeft));
}
// The C++ call fills a list passed by the caller; here a fresh list is made for each call and
// returned, so a script passes only the event data.
std::vector<RaycastResult> raycastAll(EventSystem& s, const PointerEventData& data) {
  std::vector<RaycastResult> hits;
  s.RaycastAll(data, hits);
  return hits;
}

// Lets a script build its own event data, for example to pass to RaycastAll. The object is held by
// shared_ptr, so it is not tied to the lifetime of a host event.
std::shared_ptr<PointerEventData> newPointerData(EventSystem* system) {
  return std::make_shared<PointerEventData>(system);
}
using Data = const PointerEventData&;
// The event data stores references to objects; this function and the ones like it below resolve
// them with get() at the moment of the read.
GameObject* pointerEnter(Data d) { return d.pointerEnter.get(); }
GameObject* pointerPress(Data d) { return d.pointerPress.get(); }
GameObject* lastPress(Data d) { return d.lastPress.get(); }
GameObject* rawPointerPress(Data d) { return d.rawPointerPress.get(); }
GameObject* pointerDrag(Data d) { return d.pointerDrag.get(); }
// What the pointer is over now; relays hand Lua this rather than the whole raycast result.
GameObject* currentRaycastObject(Data d) { return d.pointerCurrentRaycast.gameObject.get(); }
bool isPointerMoving(Data d) { return d.IsPointerMoving(); }
bool isScrolling(Data d) { return d.IsScrolling(); }

using ui::GraphicRaycaster;
// A layer mask is a 32-bit integer in Lua, -1 for every layer.
int blockingMask(const GraphicRaycaster& r) { return static_cast<int>(r.blockingMask()); }
// The casts keep the bit pattern in both directions: -1 from Lua becomes 0xFFFFFFFF, and reading
// the mask back gives -1 again.
void setBlockingMask(GraphicRaycaster& r, int mask) { r.setBlockingMask(static_cast<uint32_t>(mask)); }

using ui::EventTrigger;
using TriggerEvent = UiEvent<EventTrigger, BaseEventData&>;
// The listeners of the trigger's first entry for `type`, which is added when missing.
std::shared_ptr<TriggerEvent> triggerCallback(EventTrigger& t, ui::EventType type) {
  // The enumeration may arrive holding a number that names no event type, so it is checked as an
  // int: 0 up to kEventTypeCount - 1 pass. The check runs before the wrapper is made, so a bad
  // number never adds an entry to the trigger.
  const int n = static_cast<int>(type);
  if (n < 0 || n >= ui::kEventTypeCount) {
    throw std::runtime_error("bad argument #1 to 'Callback' (no event type " + std::to_string(n) + ")");
  }
  // Captures the type and not the entry. The entry is looked up again whenever the wrapper needs
  // it, so no reference into the trigger's growing list is kept.
  return std::make_shared<TriggerEvent>(t, [type](EventTrigger& x) -> auto& { return x.entry(type); });
}

}  // namespace

void describeEventClasses() {
  // Puts the UI types into the component registry before the descriptions below. The call is
  // idempotent, so an earlier registration does no harm, but it ties this function to the main
  // thread.
  ui::registerUiComponents();
  enginelua::component<EventSystem>()
      .staticProperty<&EventSystem::current>("current")
      .property<&EventSystem::currentSelectedGameObject>("currentSelectedGameObject")
      .method<&setSelected>("SetSelectedGameObject")
      .property<&EventSystem::alreadySelecting>("alreadySelecting")
      .property<&EventSystem::pixelDragThreshold, &EventSystem::setPixelDragThreshold>("pixelDragThreshold")
      .method<&pointerOver>("IsPointerOverGameObject")
      .method<&raycastAll>("RaycastAll");

  luavm::Class<BaseEventData>("BaseEventData")
      .property<&BaseEventData::used>("used")
      .method<&BaseEventData::Use>("Use")
      .method<&BaseEventData::Reset>("Reset")
      .property<&BaseEventData::selectedObject>("selectedObject");

  // The base is described just above, so Use, Reset and the other inherited members need no
  // repeating here. The factory is what makes the class constructible from a script.
  luavm::Class<PointerEventData>("PointerEventData")
      .base<BaseEventData>()
      .factory<&newPointerData>()
      .property<&PointerEventData::position>("position")
      .property<&PointerEventData::delta>("delta")
      .property<&PointerEventData::pressPosition>("pressPosition")
      .property<&PointerEventData::scrollDelta>("scrollDelta")
      .property<&PointerEventData::button>("button")
      .property<&PointerEventData::pointerId>("pointerId")
      .property<&PointerEventData::clickCount>("clickCount")
      .property<&PointerEventData::clickTime>("clickTime")
      .property<&PointerEventData::dragging>("dragging")
      .property<&PointerEventData::eligibleForClick>("eligibleForClick")
      .property<&PointerEventData::useDragThreshold>("useDragThreshold")
      .property<&PointerEventData::pointerCurrentRaycast>("pointerCurrentRaycast")
      .property<&PointerEventData::pointerPressRaycast>("pointerPressRaycast")
      .property<&pointerEnter>("pointerEnter")
      .property<&pointerPress>("pointerPress")
      .property<&lastPress>("lastPress")
      .property<&rawPointerPress>("rawPointerPress")
      .property<&pointerDrag>("pointerDrag")
      .property<&currentRaycastObject>("currentRaycastObject")
      .method<&isPointerMoving>("IsPointerMoving")
      .method<&isScrolling>("IsScrolling")
      .enumeration("InputButton", PointerEventData::kInputButtonNames);

  // Described directly through luavm::Class, so its name and both engine bases are spelled out
  // here. It precedes GraphicRaycaster, which lists it as a base.
  luavm::Class<ui::BaseRaycaster>("BaseRaycaster").base<engine::Component>().base<engine::Object>();
  enginelua::component<GraphicRaycaster, ui::BaseRaycaster>()
      .property<&GraphicRaycaster::ignoreReversedGraphics, &GraphicRaycaster::setIgnoreReversedGraphics>("ignoreReversedGraphics")
      .property<&blockingMask, &setBlockingMask>("blockingMask");

  // Listeners take the event data by reference, so a call such as Use acts on the same object the
  // host passes round.
  describeEvent<EventTrigger, BaseEventData&>("EventTrigger.TriggerEvent");
  // A script calls Callback with an event type, a constant of the EventTriggerType class below,
  // and gets that entry's listeners.
  enginelua::component<EventTrigger>().method<&triggerCallback>("Callback");
  luavm::Class<ui::EventType>("EventTriggerType").constants(ui::kEventTypeNames);
}

}  // namespace uilua
