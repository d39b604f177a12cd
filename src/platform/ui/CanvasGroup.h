#pragma once

#include "platform/engine/Component.h"

namespace ui {

// Fades, disables or lets clicks through a whole subtree: its alpha multiplies the graphics below it,
// interactable false disables the controls below it, blocksRaycasts false makes its graphics unhittable.
// ignoreParentGroups starts afresh instead of combining with the groups above.
class CanvasGroup : public engine::Component {
 public:
  float alpha() const { return alpha_; }
  // Clamped to 0 to 1; non-finite values are refused with an error log.
  void setAlpha(float alpha);
  bool interactable() const { return interactable_; }
  void setInteractable(bool v) { interactable_ = v; }
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void setBlocksRaycasts(bool v) { blocksRaycasts_ = v; }
  bool ignoreParentGroups() const { return ignoreParentGroups_; }
  void setIgnoreParentGroups(bool v) { ignoreParentGroups_ = v; }

  // Whether the groups above `object` (and on it) let controls be used.
  static bool allowsInteraction(const engine::GameObject* object);

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace ui
