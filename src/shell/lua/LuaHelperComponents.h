#pragma once

namespace shell {

// Registers ObjectsExporter by name, with the fields documents may give it:
//   {"names": ["title", "icon", "bg"],
//    "monos": ["Title", {"path": "Icon", "component": "Image"}, {"$asset": "ui/bg.png", "$type": "Sprite"}]}
// A text is the path of an object in the template's tree, an object with "path" (and "component") the
// component on it, an asset reference the asset. Idempotent.
void registerLuaHelperComponents();

}  // namespace shell
