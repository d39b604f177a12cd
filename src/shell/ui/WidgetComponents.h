#pragma once

namespace shell {

// Registers the visual widgets (NumberGradualUpdate, ButtonBatchColor, AnimButton, UIClipMask, BGBestfit,
// DoRotate, PanelLoadingTip, TestFontAsset), BackfaceTrilCutter and the mesh components by name, with the fields documents may give them; objects of
// the tree are named by path from the component's object. Idempotent.
void registerWidgetComponents();

}  // namespace shell
