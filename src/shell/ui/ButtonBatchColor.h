#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/ObjectPath.h"

namespace engine {
class Material;
}
namespace ui {
class Graphic;
class Selectable;
}  // namespace ui

namespace shell {

// A button whose press tint and disabled look apply to a list of graphics together: pressing darkens
// them by the control's pressed colour, releasing restores their own colours, and a control that is not
// interactable shows them in the grey material.
class ButtonBatchColor : public engine::Component,
                         public ui::IPointerDownHandler,
                         public ui::IPointerUpHandler,
                         public ui::IPointerExitHandler {
 public:
  static constexpr const char* kGrayMaterial = "materials/UI_Gray.mat";

  void Awake() override;
  void Update() override;
  void OnPointerDown(ui::PointerEventData& eventData) override;
  void OnPointerUp(ui::PointerEventData& eventData) override;
  void OnPointerExit(ui::PointerEventData& eventData) override;

  void Gray();
  void Normal();

  engine::Ref<ui::Selectable> BindButton;
  std::vector<engine::Ref<ui::Graphic>> BatchColors;
  std::vector<ui::ObjectPath> batchColorPaths;  // as a document names the graphics, found at Awake
  std::vector<engine::Color> SelfColor;
  bool IsInteractable = true;
  std::shared_ptr<engine::Material> gray_material;

 private:
  void _Restore();
  void _SetMaterial(bool gray);
};

}  // namespace shell
