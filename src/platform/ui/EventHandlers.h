/*
 * Defines the vocabulary of UI events: an enumeration of types, a table of their names, and one
 * handler interface with a single method for each type. A component opts in by inheriting an
 * interface; ExecuteEvents finds it with a dynamic_cast and calls its method, so there is no
 * registration step. The enumerator values double as indices into the dispatch table in
 * ExecuteEvents.cpp, so both must keep the same order.
 */
#pragma once

#include <string_view>

#include "platform/engine/EnumNames.h"

namespace ui {

// Forward declarations are enough, because the handlers take the data by reference only.
class BaseEventData;
class PointerEventData;

// The events of the UI event system. A component receives one by implementing its handler interface.
enum class EventType {
  PointerEnter,
  PointerExit,
  PointerDown,
  PointerUp,
  PointerClick,
  InitializePotentialDrag,
  BeginDrag,
  Drag,
  EndDrag,
  Drop,
  // The last pointer event: isPointerEvent accepts values up to this one (10), so a new type that
  // carries PointerEventData belongs above it and one that carries BaseEventData below.
  Scroll,
  UpdateSelected,
  Select,
  Deselect,
  Submit,
  Cancel,
};

// Relies on Cancel staying last and on values without gaps: Cancel is 15, so the count is 16.
constexpr int kEventTypeCount = static_cast<int>(EventType::Cancel) + 1;
inline constexpr auto kEventTypeNames = engine::enumNames<EventType>({
    {"PointerEnter", EventType::PointerEnter},
    {"PointerExit", EventType::PointerExit},
    {"PointerDown", EventType::PointerDown},
    {"PointerUp", EventType::PointerUp},
    {"PointerClick", EventType::PointerClick},
    {"InitializePotentialDrag", EventType::InitializePotentialDrag},
    {"BeginDrag", EventType::BeginDrag},
    {"Drag", EventType::Drag},
    {"EndDrag", EventType::EndDrag},
    {"Drop", EventType::Drop},
    {"Scroll", EventType::Scroll},
    {"UpdateSelected", EventType::UpdateSelected},
    {"Select", EventType::Select},
    {"Deselect", EventType::Deselect},
    {"Submit", EventType::Submit},
    {"Cancel", EventType::Cancel},
});
// Stops the build when a type is added to the enumeration without a row in the name table.
static_assert(kEventTypeNames.size() == kEventTypeCount);
std::string_view eventTypeName(EventType type);
// The type named like the enumerator ("PointerClick"); false for an unknown name.
bool eventTypeFromName(std::string_view name, EventType& type);
bool isPointerEvent(EventType type);

// The handlers inherit this virtually, so a class with several of them, such as EventTrigger,
// holds one shared base and converts to it without ambiguity.
struct IEventSystemHandler {
  virtual ~IEventSystemHandler() = default;
};
struct IPointerEnterHandler : virtual IEventSystemHandler {
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
struct IPointerExitHandler : virtual IEventSystemHandler {
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
struct IPointerDownHandler : virtual IEventSystemHandler {
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
struct IPointerUpHandler : virtual IEventSystemHandler {
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
struct IPointerClickHandler : virtual IEventSystemHandler {
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
struct IInitializePotentialDragHandler : virtual IEventSystemHandler {
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler {
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
struct IDragHandler : virtual IEventSystemHandler {
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
struct IEndDragHandler : virtual IEventSystemHandler {
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
struct IDropHandler : virtual IEventSystemHandler {
  virtual void OnDrop(PointerEventData& eventData) = 0;
};
struct IScrollHandler : virtual IEventSystemHandler {
  virtual void OnScroll(PointerEventData& eventData) = 0;
};
// From here on the handlers take BaseEventData, so Execute sends these events with either kind of
// data.
struct IUpdateSelectedHandler : virtual IEventSystemHandler {
  virtual void OnUpdateSelected(BaseEventData& eventData) = 0;
};
struct ISelectHandler : virtual IEventSystemHandler {
  virtual void OnSelect(BaseEventData& eventData) = 0;
};
struct IDeselectHandler : virtual IEventSystemHandler {
  virtual void OnDeselect(BaseEventData& eventData) = 0;
};
struct ISubmitHandler : virtual IEventSystemHandler {
  virtual void OnSubmit(BaseEventData& eventData) = 0;
};
struct ICancelHandler : virtual IEventSystemHandler {
  virtual void OnCancel(BaseEventData& eventData) = 0;
};

}  // namespace ui
