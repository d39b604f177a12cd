/*
 * Walks a slash-separated path through the object tree one part at a time and returns the object
 * it ends on; an empty path ends on the starting object.
 */
#include "platform/ui/ObjectPath.h"

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace ui {

engine::GameObject* ObjectPath::resolve(const engine::GameObject& from, std::string_view what) const {
  engine::Transform* t = from.transform();
  std::string_view rest = path;
  while (t && !rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // Doubled or trailing slashes leave empty parts, which stay on the same object.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      t = t->parent();
      continue;
    }
    t = t->Find(part);  // one level: "." and ".." are this walk's own
  }
  // Reached with null after an unknown child name or a ".." above the root.
  if (!t) {
    engine::Debug::LogError("[ObjectPath] {0} of {1}: there is no object at \"{2}\"", what, from.name(), path);
    return nullptr;
  }
  return t->gameObject();
}

}  // namespace ui
