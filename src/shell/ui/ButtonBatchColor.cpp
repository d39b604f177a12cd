#include "shell/ui/ButtonBatchColor.h"

#include "platform/assets/Material.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "shell/assets/XLoader.h"

namespace shell {

void ButtonBatchColor::Awake() {
  for (const auto& path : batchColorPaths)
    if (auto* go = path.resolve(*gameObject(), "ButtonBatchColor.BatchColors"))
      BatchColors.push_back(engine::refOf(go->GetComponent<ui::Graphic>()));
  BindButton = engine::refOf(gameObject()->GetComponent<ui::Selectable>());
  if (!BindButton) return;
  SelfColor.clear();
  for (const auto& g : BatchColors)
    if (g) SelfColor.push_back(g->color());
  gray_material = XLoader::Load<engine::Material>(kGrayMaterial);
  ui::ColorBlock block = BindButton->colors();
  block.disabledColor = engine::Color::white();
  BindButton->setColors(block);
}

void ButtonBatchColor::OnPointerDown(ui::PointerEventData&) {
  if (!BindButton || !IsInteractable || BindButton->transition() != ui::Selectable::Transition::ColorTint) return;
  const engine::Color pressed = BindButton->colors().pressedColor;
  for (const auto& g : BatchColors) {
    if (!g) continue;
    engine::Color c = g->color();
    c.r -= 1 - pressed.r;
    c.g -= 1 - pressed.g;
    c.b -= 1 - pressed.b;
    g->setColor(c);
  }
}

void ButtonBatchColor::OnPointerUp(ui::PointerEventData&) { _Restore(); }
void ButtonBatchColor::OnPointerExit(ui::PointerEventData&) { _Restore(); }

void ButtonBatchColor::_Restore() {
  if (!BindButton || !IsInteractable) return;
  size_t i = 0;
  for (const auto& g : BatchColors) {
    if (!g) continue;
    if (i < SelfColor.size()) g->setColor(SelfColor[i]);
    ++i;
  }
}

void ButtonBatchColor::Update() {
  if (!BindButton || BindButton->interactable() == IsInteractable) return;
  IsInteractable = BindButton->interactable();
  _SetMaterial(!IsInteractable);
}

void ButtonBatchColor::Gray() { _SetMaterial(true); }
void ButtonBatchColor::Normal() { _SetMaterial(false); }

void ButtonBatchColor::_SetMaterial(bool gray) {
  for (const auto& g : BatchColors)
    if (g) g->setMaterial(gray ? gray_material : g->defaultMaterial());
}

}  // namespace shell
