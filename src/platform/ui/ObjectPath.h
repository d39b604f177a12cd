#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Object.h"

namespace engine {
class GameObject;
}

namespace ui {

// A reference from one object of a UI document to another in the same tree, written as a path relative
// to the referring object: child names separated by "/", ".." for the parent, "." (or "") for itself
// ("../Viewport/Content"). Documents cannot point at objects directly, so controls keep the path and
// resolve it when they wake up, in the tree they then belong to.
struct ObjectPath {
  std::string path;
  bool set() const { return !path.empty(); }
  // The object at the path from `from`; nullptr, with an error log naming both, when there is none.
  engine::GameObject* resolve(const engine::GameObject& from, std::string_view what) const;
};

}  // namespace ui
