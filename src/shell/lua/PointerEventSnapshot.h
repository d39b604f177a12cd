#pragma once

#include <memory>

#include "platform/ui/EventData.h"

namespace shell {

// Pointer event data as Lua receives it: a copy taken when the event is raised, which Lua may keep (the
// event system's own record changes with every frame and goes when the pointer does).
inline std::shared_ptr<ui::PointerEventData> snapshotOf(const ui::PointerEventData& eventData) {
  return std::make_shared<ui::PointerEventData>(eventData);
}

}  // namespace shell
