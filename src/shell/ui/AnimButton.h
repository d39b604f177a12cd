#pragma once

#include <cstdint>

#include "platform/engine/EnumNames.h"
#include "platform/ui/Button.h"
#include "platform/ui/ObjectPath.h"

namespace engine {
class Transform;
}

namespace shell {

// A button that shrinks to 0.95 while pressed and springs back to 1 on release (or when the pointer
// leaves), with a curve by buttonAnimType, on unscaled time; its click works as any button's.
class AnimButton : public ui::Button {
 public:
  enum class ButtonAnimationtype : int32_t { None = 0, Elastic = 1, Back = 2 };
  static constexpr auto kButtonAnimationtypeNames = engine::enumNames<ButtonAnimationtype>(
      {{"None", ButtonAnimationtype::None}, {"Elastic", ButtonAnimationtype::Elastic}, {"Back", ButtonAnimationtype::Back}});

  void Awake() override;
  void OnPointerDown(ui::PointerEventData& eventData) override;
  void OnPointerUp(ui::PointerEventData& eventData) override;
  void OnPointerExit(ui::PointerEventData& eventData) override;

  bool isDown = false;
  engine::Ref<engine::Transform> target;
  ui::ObjectPath targetPath;  // as a document names the target, found at Awake
  ButtonAnimationtype buttonAnimType = ButtonAnimationtype::None;

 private:
  engine::Transform* _Target() const;
  void _Release();
};

}  // namespace shell
