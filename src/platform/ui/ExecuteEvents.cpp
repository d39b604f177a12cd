/*
 * Delivers a UI event to the components of an object that implement the matching handler
 * interface. A table indexed by event type holds one function per type, which either only tests a
 * component for the interface or also calls its method. Execute collects the enabled handlers of
 * one object and then runs them, while GetEventHandler climbs the parents to find an object that
 * has one. ExecuteHierarchy joins the two, so a single object receives the event.
 */
#include "platform/ui/ExecuteEvents.h"

#include <array>
#include <memory>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Lifecycle.h"
#include "platform/engine/Transform.h"
#include "platform/ui/EventData.h"

namespace ui {
namespace {

// With invoke false this only tests for the interface and leaves data untouched. With invoke true
// the static_cast needs data to really be a Data, which Execute checks beforehand for pointer
// events.
template <class Handler, class Data, void (Handler::*method)(Data&)>
bool call(engine::Component& c, BaseEventData& data, bool invoke) {
  auto* handler = dynamic_cast<Handler*>(&c);
  if (!handler) return false;
  if (invoke) (handler->*method)(static_cast<Data&>(data));
  return true;
}

using Dispatch = bool (*)(engine::Component&, BaseEventData&, bool invoke);

// Rows must follow the order of EventType, since the enumerator value is the index: Drag is 7 and
// picks the eighth row.
constexpr std::array<Dispatch, kEventTypeCount> kDispatch = {
    call<IPointerEnterHandler, PointerEventData, &IPointerEnterHandler::OnPointerEnter>,
    call<IPointerExitHandler, PointerEventData, &IPointerExitHandler::OnPointerExit>,
    call<IPointerDownHandler, PointerEventData, &IPointerDownHandler::OnPointerDown>,
    call<IPointerUpHandler, PointerEventData, &IPointerUpHandler::OnPointerUp>,
    call<IPointerClickHandler, PointerEventData, &IPointerClickHandler::OnPointerClick>,
    call<IInitializePotentialDragHandler, PointerEventData,
         &IInitializePotentialDragHandler::OnInitializePotentialDrag>,
    call<IBeginDragHandler, PointerEventData, &IBeginDragHandler::OnBeginDrag>,
    call<IDragHandler, PointerEventData, &IDragHandler::OnDrag>,
    call<IEndDragHandler, PointerEventData, &IEndDragHandler::OnEndDrag>,
    call<IDropHandler, PointerEventData, &IDropHandler::OnDrop>,
    call<IScrollHandler, PointerEventData, &IScrollHandler::OnScroll>,
    call<IUpdateSelectedHandler, BaseEventData, &IUpdateSelectedHandler::OnUpdateSelected>,
    call<ISelectHandler, BaseEventData, &ISelectHandler::OnSelect>,
    call<IDeselectHandler, BaseEventData, &IDeselectHandler::OnDeselect>,
    call<ISubmitHandler, BaseEventData, &ISubmitHandler::OnSubmit>,
    call<ICancelHandler, BaseEventData, &ICancelHandler::OnCancel>,
};

// Does no range check, so callers run validType first.
Dispatch dispatchOf(EventType type) { return kDispatch[static_cast<size_t>(type)]; }

bool validType(EventType type) {
  return static_cast<int>(type) >= 0 && static_cast<int>(type) < kEventTypeCount;
}

}  // namespace

std::string_view eventTypeName(EventType type) { return engine::enumName(kEventTypeNames, type).value_or("?"); }

// Leaves type unchanged when the name is unknown.
bool eventTypeFromName(std::string_view name, EventType& type) {
  auto found = engine::enumValue(kEventTypeNames, name);
  if (found) type = *found;
  return found.has_value();
}

bool isPointerEvent(EventType type) { return static_cast<int>(type) <= static_cast<int>(EventType::Scroll); }

// The const_cast and the empty event data serve only to fit the Dispatch signature; with invoke
// false no handler method runs.
bool ExecuteEvents::handles(const engine::Component& component, EventType type) {
  if (!validType(type)) return false;
  auto& c = const_cast<engine::Component&>(component);
  BaseEventData none;
  return dispatchOf(type)(c, none, false);
}

bool ExecuteEvents::CanHandle(const engine::GameObject* object, EventType type) {
  if (!object || object->destroyed()) return false;
  for (const auto& c : object->components())
    if (!c->destroyed() && c->isActiveAndEnabled() && handles(*c, type)) return true;
  return false;
}

bool ExecuteEvents::Execute(engine::GameObject* target, BaseEventData& data, EventType type) {
  if (!target || target->destroyed() || !validType(type)) return false;
  // Guards the static_cast in call, which would be undefined behaviour on plain BaseEventData.
  if (isPointerEvent(type) && !dynamic_cast<PointerEventData*>(&data)) {
    engine::Debug::LogError("[ExecuteEvents.Execute] {0} needs pointer event data; not sent to {1}",
                            eventTypeName(type), target->name());
    return false;
  }
  // A handler may add or remove components: work on a snapshot, skipping what died meanwhile.
  std::vector<std::weak_ptr<engine::Component>> handlers;
  for (const auto& c : target->components())
    if (!c->destroyed() && c->isActiveAndEnabled() && handles(*c, type)) handlers.push_back(c);
  Dispatch dispatch = dispatchOf(type);
  for (auto& weak : handlers) {
    // The lock keeps the component alive while its handler runs, even if the handler removes it
    // from the object.
    auto c = weak.lock();
    // An earlier handler may have destroyed or disabled this one since the snapshot.
    if (!c || c->destroyed() || !c->isActiveAndEnabled()) continue;
    engine::Lifecycle::guarded(*c, eventTypeName(type).data(),
                               [&](engine::Component& x) { dispatch(x, data, true); });
  }
  // True if handlers were found at the start, even if some were skipped or threw.
  return !handlers.empty();
}

// Starts with root itself; a null root gives nullptr. Objects whose handlers are all disabled are
// passed over, so the event can reach an ancestor.
engine::GameObject* ExecuteEvents::GetEventHandler(engine::GameObject* root, EventType type) {
  for (engine::Transform* t = root ? root->transform() : nullptr; t; t = t->parent())
    if (CanHandle(t->gameObject(), type)) return t->gameObject();
  return nullptr;
}

engine::GameObject* ExecuteEvents::ExecuteHierarchy(engine::GameObject* root, BaseEventData& data,
                                                    EventType type) {
  // The handler is returned whatever Execute reports, so a non-null result does not prove
  // delivery: mismatched pointer data is refused there.
  engine::GameObject* handler = GetEventHandler(root, type);
  if (handler) Execute(handler, data, type);
  return handler;
}

}  // namespace ui
