/*
 * Registers the UI component types by name with the engine's component registry, then the readers
 * for their fields. Everything happens in one function that does its work on the first call only,
 * so several start-up paths may call it.
 */
#include "platform/ui/UiComponents.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace ui {

void registerUiComponents() {
  static bool done = false;
  if (done) return;
  // Set before the work starts, so even a nested call would return at once.
  done = true;
  using engine::ComponentRegistry;
  // Each type is registered under its own class name. Base classes have entries beside their
  // derived ones, such as Selectable beside Toggle, and a new component needs its own line here.
  ComponentRegistry::registerType<RectTransform>("RectTransform");
  ComponentRegistry::registerType<Canvas>("Canvas");
  ComponentRegistry::registerType<CanvasScaler>("CanvasScaler");
  ComponentRegistry::registerType<CanvasGroup>("CanvasGroup");
  ComponentRegistry::registerType<GraphicRaycaster>("GraphicRaycaster");
  ComponentRegistry::registerType<Graphic>("Graphic");
  ComponentRegistry::registerType<Image>("Image");
  ComponentRegistry::registerType<RawImage>("RawImage");
  ComponentRegistry::registerType<Text>("Text");
  ComponentRegistry::registerType<RectMask2D>("RectMask2D");
  ComponentRegistry::registerType<Selectable>("Selectable");
  ComponentRegistry::registerType<Button>("Button");
  ComponentRegistry::registerType<Toggle>("Toggle");
  ComponentRegistry::registerType<ToggleGroup>("ToggleGroup");
  ComponentRegistry::registerType<ScrollRect>("ScrollRect");
  ComponentRegistry::registerType<EventTrigger>("EventTrigger");
  ComponentRegistry::registerType<EventSystem>("EventSystem");
  // Stays under the same guard, after the types are registered.
  registerUiFieldReaders();
}

}  // namespace ui
