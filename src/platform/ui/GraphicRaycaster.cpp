/*
 * Turns a pointer position into a list of hits on one canvas. Raycast brings the canvases up to
 * date, then tests the graphics of the sorting canvas from last to first and appends one result
 * for each that passes. The other methods give values for ranking this raycaster against others.
 */
#include "platform/ui/GraphicRaycaster.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace ui {

Canvas* GraphicRaycaster::canvas() const { return gameObject() ? gameObject()->GetComponent<Canvas>() : nullptr; }

int GraphicRaycaster::sortOrderPriority() const {
  Canvas* c = canvas();
  // A canvas that is not an overlay gets the lowest int, so no overlay's sorting order ranks under
  // it.
  if (!c || c->rootCanvas()->renderMode() != RenderMode::ScreenSpaceOverlay) return INT32_MIN;
  return c->sortingOrder();
}

int GraphicRaycaster::renderOrderPriority() const {
  Canvas* c = canvas();
  return c && c->rootCanvas()->renderMode() == RenderMode::ScreenSpaceOverlay ? 1 : INT32_MIN;
}

float GraphicRaycaster::eventCameraDepth() const {
  Canvas* c = canvas();
  engine::Camera* camera = c ? c->rootCanvas()->worldCamera() : nullptr;
  return camera ? camera->depth() : 0.0f;
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
  Canvas* c = canvas();
  if (!c || !c->isActiveAndEnabled()) return;
  glm::vec2 point = eventData.position;
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return;
  // hitTest reads the placement stored by the canvas update, so the update has to come first.
  Canvas::UpdateCanvasesOnce();
  Canvas* group = c->sortingCanvas();
  const auto& graphics = group->graphics();
  int layerValue = group->sortingLayerValue();
  int order = group->sortingOrder();
  int index = 0;
  for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
    Graphic* g = *it;
    if (g->destroyed() || !g->raycastTarget() || !g->blocksRaycasts() || !g->isActiveAndEnabled()) continue;
    engine::GameObject* go = g->gameObject();
    if (!engine::Layers::contains(blockingMask_, go->layer())) continue;
    if (!g->hitTest(point, ignoreReversedGraphics_)) continue;
    RaycastResult hit;
    hit.gameObject = engine::refOf(go);
    hit.module = this;
    hit.distance = 0;
    // Only hits are counted: if the middle one of three graphics is missed, the other two get 0
    // and 1.
    hit.index = index++;
    hit.depth = g->depth();
    hit.sortingLayer = layerValue;
    hit.sortingOrder = order;
    hit.worldPosition = glm::vec3(point, 0.0f);
    hit.screenPosition = point;
    results.push_back(hit);
  }
}

}  // namespace ui
