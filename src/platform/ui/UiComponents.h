#pragma once

namespace ui {

// Registers the UI component types (by their names: "RectTransform", "Canvas", "Image", "Button", ...)
// with the component registry and their field readers with the asset documents, so prefabs, scenes and
// Lua can name them. Idempotent; main thread.
void registerUiComponents();

// The field readers alone (UiFields.cpp), under the names the types are registered with.
void registerUiFieldReaders();

}  // namespace ui
