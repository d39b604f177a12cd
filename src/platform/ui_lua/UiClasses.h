#pragma once

namespace uilua {

// Describes for Lua the presentation types: Color, Rect, the UI components (RectTransform, Canvas,
// CanvasScaler, CanvasGroup, Graphic, Image, RawImage, Text, RectMask2D, Selectable, Button, Toggle,
// ToggleGroup, ScrollRect, EventSystem, GraphicRaycaster, EventTrigger), their events, PointerEventData,
// RaycastResult, LayerMask, Texture2D, RenderTexture, Sprite, Font, Material, and the camera's and
// scene object's drawing members. Describes the engine classes first; describing again is harmless.
void registerUiClasses();

// The parts, for the files that make them up.
void describeValueClasses();
void describeRenderClasses();
void describeGraphicClasses();
void describeControlClasses();
void describeEventClasses();

}  // namespace uilua
