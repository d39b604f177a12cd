/*
 * Limits a group's alpha and climbs the transform chain to decide whether groups let a control be
 * used.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace ui {

void CanvasGroup::setAlpha(float alpha) {
  if (!std::isfinite(alpha)) {
    engine::Debug::LogError("[CanvasGroup.alpha] {0} is not a finite alpha", alpha);
    return;
  }
  alpha_ = std::clamp(alpha, 0.0f, 1.0f);
}

bool CanvasGroup::allowsInteraction(const engine::GameObject* object) {
  for (engine::Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
    for (CanvasGroup* group : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!group->enabled()) continue;
      // This test precedes ignoreParentGroups, so a non-interactable group still refuses even when
      // it cuts itself off from the groups above.
      if (!group->interactable()) return false;
      if (group->ignoreParentGroups()) return true;
    }
  }
  return true;
}

}  // namespace ui
