#include "shell/ui/GuideHitzoneLayerCast.h"

#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ExecuteEvents.h"

namespace shell {
namespace {

// Every hit under the pointer, front to back; none without an event system.
std::vector<ui::RaycastResult> hitsUnder(const ui::PointerEventData& eventData) {
  std::vector<ui::RaycastResult> hits;
  if (auto* system = ui::EventSystem::current()) system->RaycastAll(eventData, hits);
  return hits;
}

// Skips the object the pointer is currently on, which would otherwise be handed the same event
// again.
bool passesTo(const ui::RaycastResult& hit, const engine::GameObject* current) {
  engine::GameObject* object = hit.gameObject.get();
  return object && object != current && object->layer() == engine::Layers::kGuide;
}

}  // namespace

void GuideHitzoneLayerCast::passToAll(ui::PointerEventData& eventData, ui::EventType type) {
  const auto hits = hitsUnder(eventData);
  if (hits.empty()) return;
  // Read before the loop, because the handlers receive eventData by reference and could change it.
  const engine::GameObject* current = eventData.pointerCurrentRaycast.gameObject.get();
  for (const auto& hit : hits)
    if (passesTo(hit, current)) ui::ExecuteEvents::Execute(hit.gameObject.get(), eventData, type);
}

void GuideHitzoneLayerCast::OnPointerDown(ui::PointerEventData& d) { passToAll(d, ui::EventType::PointerDown); }
void GuideHitzoneLayerCast::OnPointerUp(ui::PointerEventData& d) { passToAll(d, ui::EventType::PointerUp); }
void GuideHitzoneLayerCast::OnPointerClick(ui::PointerEventData& d) { passToAll(d, ui::EventType::PointerClick); }
void GuideHitzoneLayerCast::OnPointerExit(ui::PointerEventData& d) { passToAll(d, ui::EventType::PointerExit); }

void GuideHitzoneLayerCast::OnBeginDrag(ui::PointerEventData& eventData) {
  if (dragedObject) return;  // one pass-through drag at a time
  const engine::GameObject* current = eventData.pointerCurrentRaycast.gameObject.get();
  for (const auto& hit : hitsUnder(eventData)) {
    if (!passesTo(hit, current)) continue;
    dragedObject = hit.gameObject;
    dragPointer_ = eventData.pointerId;
    ui::ExecuteEvents::Execute(hit.gameObject.get(), eventData, ui::EventType::BeginDrag);
    return;
  }
}

engine::GameObject* GuideHitzoneLayerCast::dragTargetFor(const ui::PointerEventData& eventData) const {
  // Another finger dragging over the overlay is not the pass-through drag.
  return eventData.pointerId == dragPointer_ ? dragedObject.get() : nullptr;
}

void GuideHitzoneLayerCast::OnDrag(ui::PointerEventData& eventData) {
  if (auto* target = dragTargetFor(eventData)) ui::ExecuteEvents::Execute(target, eventData, ui::EventType::Drag);
}

void GuideHitzoneLayerCast::OnDrop(ui::PointerEventData& eventData) {
  if (auto* target = dragTargetFor(eventData)) ui::ExecuteEvents::Execute(target, eventData, ui::EventType::Drop);
}

void GuideHitzoneLayerCast::OnEndDrag(ui::PointerEventData& eventData) {
  if (eventData.pointerId != dragPointer_) return;
  engine::GameObject* target = dragedObject.get();
  dragedObject.reset();
  if (target) ui::ExecuteEvents::Execute(target, eventData, ui::EventType::EndDrag);
}

}  // namespace shell
