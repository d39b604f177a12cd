/*
 * Relays one object's input, ticks and enabling into the Lua table it holds. The pointer and drag
 * handlers share one helper that sends a snapshot of the event; the tick and the enabling send nil
 * instead. The table is consulted anew at each event, so a swapped or detached table takes effect
 * with the next one.
 */
#include "shell/ui/PointerEventHander.h"

#include <optional>

#include "platform/ui/EventSystem.h"
#include "shell/lua/PointerEventSnapshot.h"
#include "shell/ui/LuaRelayCall.h"

namespace shell {
namespace {

// The nil that stands in for event data where there is none.
const std::optional<bool> kNoEventData;

}  // namespace

void PointerEventHander::forward(const char* function, ui::PointerEventData& eventData, bool select) {
  if (select) {
    // Selection comes before the Lua call, so the script's handler already finds this object
    // selected. Without a current event system only this step is skipped.
    if (auto* system = ui::EventSystem::current()) system->SetSelectedGameObject(gameObject(), &eventData);
  }
  callLuaRelay(_luaTable, function, snapshotOf(eventData));
}

void PointerEventHander::Update() { callLuaRelay(_luaTable, "OnUpdate", kNoEventData); }
void PointerEventHander::OnEnable() { callLuaRelay(_luaTable, "OnEnable", kNoEventData); }
void PointerEventHander::OnBeginDrag(ui::PointerEventData& d) { forward("OnBeginDrag", d, false); }
void PointerEventHander::OnDrag(ui::PointerEventData& d) { forward("OnDrag", d, false); }
void PointerEventHander::OnEndDrag(ui::PointerEventData& d) { forward("OnEndDrag", d, false); }
void PointerEventHander::OnPointerDown(ui::PointerEventData& d) { forward("OnPointerDown", d, true); }
void PointerEventHander::OnPointerUp(ui::PointerEventData& d) { forward("OnPointerUp", d, true); }
void PointerEventHander::OnPointerClick(ui::PointerEventData& d) { forward("OnPointerClick", d, true); }
void PointerEventHander::OnPointerExit(ui::PointerEventData& d) { forward("OnPointerExit", d, true); }

}  // namespace shell
