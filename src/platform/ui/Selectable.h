#pragma once

#include <memory>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/EnumNames.h"
#include "platform/engine/Object.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/ObjectPath.h"

namespace engine {
class Sprite;
}

namespace ui {

class Graphic;
class Image;

// The colours a control's target graphic fades to in each state; each is multiplied by colorMultiplier.
struct ColorBlock {
  engine::Color normalColor{1, 1, 1, 1};
  engine::Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
  engine::Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
  engine::Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
  engine::Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;
  friend bool operator==(const ColorBlock&, const ColorBlock&) = default;
};

// The sprites a sprite-swap control shows in each state (none: the image's own sprite).
struct SpriteState {
  std::shared_ptr<engine::Sprite> highlightedSprite, pressedSprite, selectedSprite, disabledSprite;
};

// The base of controls: tracks the pointer (inside, down) and the selection, and shows its state on its
// target graphic by a colour tint or a sprite swap. Not interactable (itself, or through a canvas group
// above it) it shows Disabled and ignores the pointer.
class Selectable : public engine::Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2 };
  static constexpr auto kTransitionNames = engine::enumNames<Transition>(
      {{"None", Transition::None}, {"ColorTint", Transition::ColorTint}, {"SpriteSwap", Transition::SpriteSwap}});
  enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

  bool interactable() const { return interactable_; }
  void setInteractable(bool v);
  // Interactable itself and not switched off by a canvas group.
  bool IsInteractable() const;
  Transition transition() const { return transition_; }
  void setTransition(Transition t);
  const ColorBlock& colors() const { return colors_; }
  void setColors(const ColorBlock& block);
  const SpriteState& spriteState() const { return spriteState_; }
  void setSpriteState(SpriteState s) { spriteState_ = std::move(s); }
  Graphic* targetGraphic() const;
  // The graphic that shows the state; defaults to a graphic on the same object at Awake.
  void setTargetGraphic(Graphic* graphic);
  Image* image() const;
  // The target graphic as a document names it, resolved at Awake.
  void setTargetGraphicPath(std::string path) { targetGraphicPath_.path = std::move(path); }

  SelectionState currentSelectionState() const;
  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }
  bool hasSelection() const { return hasSelection_; }
  void Select();

  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void remapReferences(const engine::CloneMap& map) override;

 protected:
  // Shows the current state; `instant` skips the fade.
  void applyState(bool instant);

 private:
  bool interactable_ = true;
  Transition transition_ = Transition::ColorTint;
  ColorBlock colors_;
  SpriteState spriteState_;
  engine::Ref<Graphic> targetGraphic_;
  ObjectPath targetGraphicPath_;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool hasSelection_ = false;
  bool lastInteractable_ = true;
  SelectionState shown_ = SelectionState::Normal;
  bool shownOnce_ = false;
};

}  // namespace ui
