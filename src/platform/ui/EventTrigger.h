#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/ui/EventData.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/ObjectPath.h"
#include "platform/ui/Signal.h"

namespace ui {

// Raises a callback for chosen events on its object: each entry names an event type and holds the
// listeners to run (several entries may name the same type; they run in order). An entry may also hold
// calls a document gave it: a method, by name, of the components of an object in the tree (those that
// handle it as an engine message), run before the listeners; they are copied with the component.
class EventTrigger : public engine::Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
 public:
  struct PersistentCall {
    ObjectPath target;  // from the trigger's object; "" is the object itself
    std::string method;
    std::string argument;
  };
  struct Entry {
    EventType eventID = EventType::PointerClick;
    Signal<BaseEventData&> callback;
    std::vector<PersistentCall> calls;
  };

  // Gives direct access to the stored list. Adding or removing entries can move the others, so a
  // reference obtained from entry() should not be kept across such a change.
  std::vector<Entry>& triggers() { return triggers_; }
  // The first entry for `type`, added when there is none.
  Signal<BaseEventData&>& entry(EventType type);

  // Pointer data is passed on as BaseEventData; a listener that needs the position or button has
  // to cast it back to PointerEventData.
  void OnPointerEnter(PointerEventData& d) override { raise(EventType::PointerEnter, d); }
  void OnPointerExit(PointerEventData& d) override { raise(EventType::PointerExit, d); }
  void OnPointerDown(PointerEventData& d) override { raise(EventType::PointerDown, d); }
  void OnPointerUp(PointerEventData& d) override { raise(EventType::PointerUp, d); }
  void OnPointerClick(PointerEventData& d) override { raise(EventType::PointerClick, d); }
  void OnInitializePotentialDrag(PointerEventData& d) override { raise(EventType::InitializePotentialDrag, d); }
  void OnBeginDrag(PointerEventData& d) override { raise(EventType::BeginDrag, d); }
  void OnDrag(PointerEventData& d) override { raise(EventType::Drag, d); }
  void OnEndDrag(PointerEventData& d) override { raise(EventType::EndDrag, d); }
  void OnDrop(PointerEventData& d) override { raise(EventType::Drop, d); }
  void OnScroll(PointerEventData& d) override { raise(EventType::Scroll, d); }
  void OnUpdateSelected(BaseEventData& d) override { raise(EventType::UpdateSelected, d); }
  void OnSelect(BaseEventData& d) override { raise(EventType::Select, d); }
  void OnDeselect(BaseEventData& d) override { raise(EventType::Deselect, d); }
  void OnSubmit(BaseEventData& d) override { raise(EventType::Submit, d); }
  void OnCancel(BaseEventData& d) override { raise(EventType::Cancel, d); }

 private:
  // Compares the type with the entries in list order and runs all that match: with Drop at
  // positions 0 and 3, both run, 0 first.
  void raise(EventType type, BaseEventData& data);
  std::vector<Entry> triggers_;
};

}  // namespace ui
